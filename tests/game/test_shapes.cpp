// The shape file loader: format, unit conversions, registration, and bad files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "GB2ShapeCache.h"
#include "TestScene.h"
#include "Tools.h"
#include "engine/Log.h"

using testing_support::scratchPath;

namespace {

std::string fixture(const std::string& type, const std::string& extra, const char* sensor = "0",
                    const char* mask = "65535", const char* group = "-1") {
  return "<dict><key>density</key><real>2.0</real><key>filter_categoryBits</key><integer>1</integer>"
         "<key>filter_groupIndex</key><integer>" + std::string(group) + "</integer>"
         "<key>filter_maskBits</key><integer>" + mask + "</integer>"
         "<key>fixture_type</key><string>" + type + "</string><key>friction</key><real>0.25</real>"
         "<key>isSensor</key><integer>" + sensor + "</integer><key>restitution</key><real>0.5</real>" +
         extra + "</dict>";
}

std::string polygons(const std::vector<std::vector<std::string>>& polys) {
  std::string out = "<key>polygons</key><array>";
  for (const auto& poly : polys) {
    out += "<array>";
    for (const auto& v : poly) out += "<string>" + v + "</string>";
    out += "</array>";
  }
  return out + "</array>";
}

std::string file(const std::string& bodies, int format = 1) {
  return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>bodies</key><dict>" + bodies +
         "</dict><key>metadata</key><dict><key>format</key><integer>" + std::to_string(format) +
         "</integer><key>ptm_ratio</key><real>32</real></dict></dict></plist>";
}

std::string body(const std::string& name, const std::string& anchor, const std::string& fixtures) {
  return "<key>" + name + "</key><dict><key>anchorpoint</key><string>" + anchor +
         "</string><key>fixtures</key><array>" + fixtures + "</array></dict>";
}

std::string write(const std::string& name, const std::string& text) {
  const std::string path = scratchPath(name);
  std::ofstream(path) << text;
  return path;
}

const std::vector<std::string> kSquare = {"{64,-32}", "{64,32}", "{0,32}", "{0,-32}"};

struct LoaderTest : ::testing::Test {
  void SetUp() override {
    GB2ShapeCache::sharedGB2ShapeCache()->reset();
    g_rSMin = 1.f;
    engine::setLogQuiet(true);
    engine::setLogSink([this](const std::string& l) { log.push_back(l); });
  }
  void TearDown() override {
    engine::setLogSink(nullptr);
    engine::setLogQuiet(false);
    GB2ShapeCache::sharedGB2ShapeCache()->reset();
  }
  const BodyDef* def(const char* name) { return GB2ShapeCache::sharedGB2ShapeCache()->bodyDef(name); }
  std::vector<std::string> log;
};

}  // namespace

TEST_F(LoaderTest, PolygonsConvertToMetresScaledByTheSpriteScale) {
  for (float smin : {1.f, 0.5f}) {
    g_rSMin = smin;
    GB2ShapeCache::sharedGB2ShapeCache()->addShapesWithFile(
        write("shape-poly.plist", file(body("a", "{0.25,1.5}", fixture("POLYGON", polygons({kSquare, kSquare, kSquare}))))));
    const BodyDef* a = def("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->anchorPoint, engine::Point(0.25f, 1.5f));
    int n = 0;
    for (const FixtureDef* fd = a->fixtures; fd; fd = fd->next, ++n) {
      EXPECT_FLOAT_EQ(fd->fixture.friction, 0.25f);
      EXPECT_FLOAT_EQ(fd->fixture.density, 2.f);
      EXPECT_FLOAT_EQ(fd->fixture.restitution, 0.5f);
      EXPECT_EQ(fd->fixture.filter.groupIndex, -1);
      EXPECT_EQ(fd->fixture.filter.maskBits, 0xFFFF);
      const auto* poly = static_cast<const b2PolygonShape*>(fd->fixture.shape);
      bool found = false;  // Box2D reorders vertices; {64,-32} must be one of them
      for (int i = 0; i < poly->m_count; ++i)
        found |= std::fabs(poly->m_vertices[i].x - 2 * smin) < 1e-5 && std::fabs(poly->m_vertices[i].y + 1 * smin) < 1e-5;
      EXPECT_TRUE(found) << "g_rSMin " << smin;
    }
    EXPECT_EQ(n, 3);
  }
}

TEST_F(LoaderTest, CirclesAreNotScaledBySpriteScale) {
  g_rSMin = 0.5f;
  GB2ShapeCache::sharedGB2ShapeCache()->addShapesWithFile(write(
      "shape-circle.plist",
      file(body("c", "{0.5,0.5}",
                fixture("CIRCLE", "<key>circle</key><dict><key>radius</key><real>16</real><key>position</key>"
                                  "<string>{32,0}</string></dict>",
                        "2")))));
  const BodyDef* c = def("c");
  ASSERT_NE(c, nullptr);
  const auto* circle = static_cast<const b2CircleShape*>(c->fixtures->fixture.shape);
  EXPECT_FLOAT_EQ(circle->m_radius, 0.5f);
  EXPECT_FLOAT_EQ(circle->m_p.x, 1.f);
  EXPECT_FLOAT_EQ(circle->m_p.y, 0.f);
  EXPECT_TRUE(c->fixtures->fixture.isSensor);
}

TEST_F(LoaderTest, RegistrationRules) {
  GB2ShapeCache* cache = GB2ShapeCache::sharedGB2ShapeCache();
  cache->addShapesWithFile(write(
      "shape-rules.plist",
      file(body("empty", "{0,0}", "") + "<key>nofixtures</key><dict><key>anchorpoint</key><string>{0,0}</string></dict>" +
           body("odd", "{0,0}", fixture("EDGE", "")) +
           body("keep", "{0.1,0.1}", fixture("POLYGON", polygons({kSquare}))))));
  EXPECT_EQ(def("empty"), nullptr);
  EXPECT_EQ(def("nofixtures"), nullptr);
  ASSERT_NE(def("odd"), nullptr);
  EXPECT_EQ(def("odd")->fixtures, nullptr);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Assert failed: Unknown fixtureType"), 1);

  // A second file replaces a registered name; format 2 loads after its report.
  cache->addShapesWithFile(
      write("shape-rules2.plist", file(body("keep", "{0.9,0.9}", fixture("POLYGON", polygons({kSquare, kSquare}))), 2)));
  EXPECT_EQ(std::count(log.begin(), log.end(), "Assert failed: Format not supported"), 1);
  EXPECT_EQ(def("keep")->anchorPoint, engine::Point(0.9f, 0.9f));
  EXPECT_NE(def("keep")->fixtures->next, nullptr);
  EXPECT_EQ(cache->anchorPointForShape("unknown"), engine::Point(0, 0));
}

TEST_F(LoaderTest, BadFilesRegisterNothing) {
  GB2ShapeCache* cache = GB2ShapeCache::sharedGB2ShapeCache();
  cache->addShapesWithFile("/nonexistent/shape.plist");
  EXPECT_EQ(log.back(), "Assert failed: Shape-file not found");
  cache->addShapesWithFile(write("shape-empty.plist", "<plist><dict/></plist>"));
  EXPECT_EQ(log.back(), "Assert failed: plist file empty or not existing");
  const std::string good = body("good", "{0,0}", fixture("POLYGON", polygons({kSquare})));
  const std::string bad[] = {
      // no metadata
      "<plist><dict><key>bodies</key><dict>" + good + "</dict></dict></plist>",
      // a fixture without friction
      file(good + body("bad", "{0,0}", "<dict><key>fixture_type</key><string>POLYGON</string></dict>")),
      // a polygon of two vertices, one of nine, a degenerate one
      file(good + body("bad", "{0,0}", fixture("POLYGON", polygons({{"{0,0}", "{1,1}"}})))),
      file(good + body("bad", "{0,0}",
                       fixture("POLYGON", polygons({{"{0,0}", "{9,0}", "{10,1}", "{10,5}", "{9,9}", "{5,10}", "{1,9}",
                                                     "{0,5}", "{-1,2}"}})))),
      file(good + body("bad", "{0,0}", fixture("POLYGON", polygons({{"{0,0}", "{1,1}", "{2,2}"}})))),
      // a circle without a radius
      file(good + body("bad", "{0,0}", fixture("CIRCLE", "<key>circle</key><dict/>"))),
  };
  for (const std::string& text : bad) {
    cache->addShapesWithFile(write("shape-bad.plist", text));
    EXPECT_EQ(def("good"), nullptr) << text;
    EXPECT_EQ(def("bad"), nullptr) << text;
  }
  b2World world(b2Vec2(0, 0));
  b2BodyDef bd;
  b2Body* b = world.CreateBody(&bd);
  cache->addFixturesToBody(b, "unknown");
  EXPECT_EQ(b->GetFixtureList(), nullptr);
}
