// The shape file loader: format, unit conversions, registration, and bad files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GB2ShapeCache.h"
#include "TestScene.h"
#include "Tools.h"
#include "engine/Files.h"
#include "engine/Log.h"

using testing_support::scratchPath;

namespace {

// Builds the text of one fixture entry. The type, the extra entries and the numbers are pasted in
// unchecked, so a test can write broken input; extra carries the shape itself, such as a polygons
// or circle key. The malformed cases search this text for exact pieces like <real>0.25</real>, so
// a change to the wording here must be made there too.
std::string fixture(const std::string& type, const std::string& extra, const char* sensor = "0",
                    const char* mask = "65535", const char* group = "-1") {
  // The std::string around group is what makes the chain compile: two char pointers cannot be
  // added, and every later + has a std::string on its left.
  return "<dict><key>density</key><real>2.0</real><key>filter_categoryBits</key><integer>1</integer>"
         "<key>filter_groupIndex</key><integer>" +
         std::string(group) +
         "</integer>"
         "<key>filter_maskBits</key><integer>" +
         mask +
         "</integer>"
         "<key>fixture_type</key><string>" +
         type +
         "</string><key>friction</key><real>0.25</real>"
         "<key>isSensor</key><integer>" +
         sensor + "</integer><key>restitution</key><real>0.5</real>" + extra + "</dict>";
}

// Turns each inner list into one array of vertex strings. Neither the number of vertices nor their
// syntax is checked, which is how the malformed polygons get through to the loader.
std::string polygons(const std::vector<std::vector<std::string>>& polys) {
  std::string out = "<key>polygons</key><array>";
  for (const auto& poly : polys) {
    out += "<array>";
    for (const auto& v : poly) out += "<string>" + v + "</string>";
    out += "</array>";
  }
  return out + "</array>";
}

// Wraps bodies into a complete file with 32 points to a metre, so a coordinate of 64 becomes 2
// metres before any sprite scale. Only the format number can be varied; tests that need other
// metadata write their own text.
std::string file(const std::string& bodies, int format = 1) {
  return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>bodies</key><dict>" + bodies +
         "</dict><key>metadata</key><dict><key>format</key><integer>" + std::to_string(format) +
         "</integer><key>ptm_ratio</key><real>32</real></dict></dict></plist>";
}

// Empty fixtures still produce a fixtures key with an empty array, which is a different input from
// a body without that key.
std::string body(const std::string& name, const std::string& anchor, const std::string& fixtures) {
  return "<key>" + name + "</key><dict><key>anchorpoint</key><string>" + anchor +
         "</string><key>fixtures</key><array>" + fixtures + "</array></dict>";
}

// Changes the first occurrence only. If from is missing, find returns npos and replace throws
// std::out_of_range, so a case whose search text has gone stale stops the test instead of quietly
// loading a good file.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// The temporary stream is destroyed at the end of its statement, so the text is flushed and the
// file closed before the path reaches the loader. Writing the same name again replaces the earlier
// contents.
std::string write(const std::string& name, const std::string& text) {
  const std::string path = scratchPath(name);
  std::ofstream(path) << text;
  return path;
}

// A square of 64 by 64 points, 2 by 2 metres at 32 points a metre. It is convex and runs
// counter-clockwise, with its left edge on x = 0, so its largest x shows the scale directly.
const std::vector<std::string> kSquare = {"{64,-32}", "{64,32}", "{0,32}", "{0,-32}"};

// The shape cache, g_rSMin and the log sink are shared by the whole process, so each test starts
// from an empty cache, a scale of 1 and a sink that collects lines into log. Tests look a body up
// again with def after a load or reset instead of relying on an old pointer.
struct LoaderTest : ::testing::Test {
  void SetUp() override {
    GB2ShapeCache::sharedGB2ShapeCache()->reset();
    // Several tests change the scale, and the loader uses it when it converts a polygon, so it has
    // to be known before the first load.
    g_rSMin = 1.f;
    engine::setLogQuiet(true);
    // The sink holds this, so it may not outlive the fixture object; TearDown takes it out again.
    engine::setLogSink([this](const std::string& l) { log.push_back(l); });
  }
  void TearDown() override {
    engine::setLogSink(nullptr);
    engine::setLogQuiet(false);
    GB2ShapeCache::sharedGB2ShapeCache()->reset();
  }
  // Returns null for a name that is not registered, which the tests use to tell a refused body
  // from one that loaded without shapes.
  const BodyDef* def(const char* name) { return GB2ShapeCache::sharedGB2ShapeCache()->bodyDef(name); }
  // Lines in the order they were logged. It grows through a test unless cleared, so counts taken
  // later include earlier loads.
  std::vector<std::string> log;
};

}  // namespace

TEST_F(LoaderTest, PolygonsConvertToMetresScaledByTheSpriteScale) {
  for (float smin : {1.f, 0.5f}) {
    // Set before the load, because the scale goes into the stored vertices. The second round
    // writes the same file again, and its new scale is what requires a fresh read.
    g_rSMin = smin;
    GB2ShapeCache::sharedGB2ShapeCache()->addShapesWithFile(write(
        "shape-poly.plist", file(body("a", "{0.25,1.5}", fixture("POLYGON", polygons({kSquare, kSquare, kSquare}))))));
    const BodyDef* a = def("a");
    ASSERT_NE(a, nullptr);
    // The anchor point is a fraction, not a length: it stays the same at both scales.
    EXPECT_EQ(a->anchorPoint, engine::Point(0.25f, 1.5f));
    int n = 0;
    // One fixture entry with three polygons becomes three linked definitions, each carrying the
    // same friction, density, restitution and filter.
    for (const FixtureDef* fd = a->fixtures; fd; fd = fd->next, ++n) {
      EXPECT_FLOAT_EQ(fd->fixture.friction, 0.25f);
      EXPECT_FLOAT_EQ(fd->fixture.density, 2.f);
      EXPECT_FLOAT_EQ(fd->fixture.restitution, 0.5f);
      EXPECT_EQ(fd->fixture.filter.groupIndex, -1);
      EXPECT_EQ(fd->fixture.filter.maskBits, 0xFFFF);
      const auto* poly = static_cast<const b2PolygonShape*>(fd->fixture.shape);
      bool found = false;  // Box2D reorders vertices; {64,-32} must be one of them
      // {64,-32} divided by 32 is (2,-1), times the scale: (1,-0.5) at 0.5. The tolerance of 1e-5
      // leaves room for float rounding.
      for (int i = 0; i < poly->m_count; ++i)
        found |=
            std::fabs(poly->m_vertices[i].x - 2 * smin) < 1e-5 && std::fabs(poly->m_vertices[i].y + 1 * smin) < 1e-5;
      EXPECT_TRUE(found) << "g_rSMin " << smin;
    }
    EXPECT_EQ(n, 3);
  }
}

// Runs at half scale so that a scaled circle would show: radius 16 / 32 is 0.5 and position 32 /
// 32 is 1, where scaling would give 0.25 and 0.5.
TEST_F(LoaderTest, CirclesAreNotScaledBySpriteScale) {
  g_rSMin = 0.5f;
  GB2ShapeCache::sharedGB2ShapeCache()->addShapesWithFile(
      write("shape-circle.plist",
            file(body("c", "{0.5,0.5}",
                      fixture("CIRCLE",
                              "<key>circle</key><dict><key>radius</key><real>16</real><key>position</key>"
                              "<string>{32,0}</string></dict>",
                              "2")))));
  const BodyDef* c = def("c");
  ASSERT_NE(c, nullptr);
  const auto* circle = static_cast<const b2CircleShape*>(c->fixtures->fixture.shape);
  EXPECT_FLOAT_EQ(circle->m_radius, 0.5f);
  EXPECT_FLOAT_EQ(circle->m_p.x, 1.f);
  EXPECT_FLOAT_EQ(circle->m_p.y, 0.f);
  // The file gives isSensor as 2, so a nonzero value other than 1 must also count as true.
  EXPECT_TRUE(c->fixtures->fixture.isSensor);
}

// One long sequence: each step depends on what the earlier ones left in the cache, and log is
// never cleared, so the counts are running totals. Moving a step changes what the later ones
// prove.
TEST_F(LoaderTest, RegistrationRules) {
  GB2ShapeCache* cache = GB2ShapeCache::sharedGB2ShapeCache();
  cache->addShapesWithFile(
      write("shape-rules.plist", file(body("empty", "{0,0}", "") +
                                      "<key>nofixtures</key><dict><key>anchorpoint</key><string>{0,0}</string></dict>" +
                                      body("odd", "{0,0}", fixture("EDGE", "")) +
                                      body("keep", "{0.1,0.1}", fixture("POLYGON", polygons({kSquare}))))));
  // A body with an empty fixtures array and one without the key are both left out of the cache.
  EXPECT_EQ(def("empty"), nullptr);
  EXPECT_EQ(def("nofixtures"), nullptr);
  // A fixture of an unknown type is reported and skipped, but its body is still registered, with
  // an empty list.
  ASSERT_NE(def("odd"), nullptr);
  EXPECT_EQ(def("odd")->fixtures, nullptr);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Assert failed: Unknown fixtureType"), 1);

  // A second file replaces a registered name; format 2 loads after its report.
  cache->addShapesWithFile(write("shape-rules2.plist",
                                 file(body("keep", "{0.9,0.9}", fixture("POLYGON", polygons({kSquare, kSquare}))), 2)));
  EXPECT_EQ(std::count(log.begin(), log.end(), "Assert failed: Format not supported"), 1);
  EXPECT_EQ(def("keep")->anchorPoint, engine::Point(0.9f, 0.9f));
  // The replacement has two polygons where the first file had one, so a second link shows that the
  // fixtures were replaced along with the anchor.
  EXPECT_NE(def("keep")->fixtures->next, nullptr);
  // An unknown name gives the origin rather than an error.
  EXPECT_EQ(cache->anchorPointForShape("unknown"), engine::Point(0, 0));

  // Adding a file again (the table does at every visit) reads it only when one of its bodies was
  // replaced since, the scale changed or the cache was reset; its asserts are not repeated.
  cache->addShapesWithFile(scratchPath("shape-rules2.plist"));
  // Still 1: had the file been read again, its format would have been reported a second time.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Assert failed: Format not supported"), 1);
  cache->addShapesWithFile(scratchPath("shape-rules.plist"));
  EXPECT_EQ(def("keep")->anchorPoint, engine::Point(0.1f, 0.1f)) << "its body had been replaced: read again";
  // The unchanged pointer after the next call is the sign that the body was not rebuilt.
  const BodyDef* kept = def("keep");
  cache->addShapesWithFile(scratchPath("shape-rules.plist"));
  EXPECT_EQ(def("keep"), kept);
  g_rSMin = 0.5f;
  cache->addShapesWithFile(scratchPath("shape-rules.plist"));
  ASSERT_NE(def("keep"), nullptr);
  const auto* square = static_cast<const b2PolygonShape*>(def("keep")->fixtures->fixture.shape);
  // Box2D may reorder the vertices, so the right edge is found as the largest x rather than by
  // index.
  float right = 0;
  for (int i = 0; i < square->m_count; ++i) right = std::max(right, square->m_vertices[i].x);
  EXPECT_FLOAT_EQ(right, 1.f) << "read again at half scale: 64 points, 32 a metre, halved";
  g_rSMin = 1.f;
  cache->reset();
  cache->addShapesWithFile(scratchPath("shape-rules2.plist"));
  // The reset also forgets which files were read, so this load reports the format again.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Assert failed: Format not supported"), 2);

  // A file of the same name in another asset folder is another file.
  const std::string root = engine::Files::assetRoot();
  // Both folders hold an area.plist and the loader gets the same relative name each time.
  // Remembering files by that name alone would leave the first folder's anchor of 0.2 in place.
  // folder[7] is the last letter, a or b.
  for (const char* folder : {"shapes-a", "shapes-b"}) {
    const std::string dir = scratchPath(folder);
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/area.plist") << file(
        body("area", folder[7] == 'a' ? "{0.2,0.2}" : "{0.8,0.8}", fixture("POLYGON", polygons({kSquare}))));
    engine::Files::setAssetRoot(dir);
    cache->addShapesWithFile("area.plist");
    ASSERT_NE(def("area"), nullptr);
    EXPECT_FLOAT_EQ(def("area")->anchorPoint.x, folder[7] == 'a' ? 0.2f : 0.8f) << folder;
  }
  // The asset root is process-wide; later tests need the old one back.
  engine::Files::setAssetRoot(root);
}

// A missing file and a file without content get different reports, and a body asked to take an
// unknown shape simply stays without fixtures.
TEST_F(LoaderTest, MissingOrEmptyFilesRegisterNothing) {
  GB2ShapeCache* cache = GB2ShapeCache::sharedGB2ShapeCache();
  cache->addShapesWithFile("/nonexistent/shape.plist");
  EXPECT_EQ(log.back(), "Assert failed: Shape-file not found");
  cache->addShapesWithFile(write("shape-empty.plist", "<plist><dict/></plist>"));
  EXPECT_EQ(log.back(), "Assert failed: plist file empty or not existing");
  b2World world(b2Vec2(0, 0));
  b2BodyDef bd;
  b2Body* b = world.CreateBody(&bd);
  cache->addFixturesToBody(b, "unknown");
  EXPECT_EQ(b->GetFixtureList(), nullptr);
}

// Every entry of the wrong type, every polygon Box2D would silently change and every coordinate
// outside the sane range makes the whole file malformed: nothing of it is registered (not even
// the good body beside the bad one) and one line says which file and why.
TEST_F(LoaderTest, MalformedFilesRegisterNothingAndSayWhy) {
  // Goes into every malformed file beside the fault, so its absence afterwards shows that loading
  // is all or nothing.
  const std::string good = body("good", "{0,0}", fixture("POLYGON", polygons({kSquare})));
  auto withBad = [&](const std::string& bad) { return file(good + bad); };
  // The bad polygon follows a valid one in the same fixture, so a fault found late must still undo
  // what was already accepted.
  auto badPolygon = [&](const std::vector<std::string>& poly) {
    return withBad(body("bad", "{0,0}", fixture("POLYGON", polygons({kSquare, poly}))));
  };
  // The text goes straight into the fixtures array, so it need not be a dictionary at all.
  auto badFixture = [&](const std::string& fx) { return withBad(body("bad", "{0,0}", fx)); };
  // Stands in for file() where the metadata entries are the fault; the bodies are good, so only
  // the metadata can cause the refusal.
  auto metadata = [&](const std::string& entries) {
    return "<plist><dict><key>bodies</key><dict>" + good + "</dict><key>metadata</key><dict>" + entries +
           "</dict></dict></plist>";
  };
  const std::string circleFixture =
      "<key>circle</key><dict><key>radius</key><real>16</real>"
      "<key>position</key><string>{32,0}</string></dict>";
  // Each case has one fault and the word its log line must contain. In the concave case the
  // outline turns left at {64,0}, where the cross product of the two edges is 4096, and right at
  // {32,16}, where it is -3072; the mixed signs are what make it concave.
  struct Case {
    const char* what;
    std::string text;
    const char* reason;  // a fragment the log line must carry
  } cases[] = {
      {"no metadata", "<plist><dict><key>bodies</key><dict>" + good + "</dict></dict></plist>", "metadata"},
      {"format as text", metadata("<key>format</key><string>1</string><key>ptm_ratio</key><real>32</real>"), "format"},
      {"ptm_ratio 0", metadata("<key>format</key><integer>1</integer><key>ptm_ratio</key><real>0</real>"), "ptm_ratio"},
      {"ptm_ratio not a number", metadata("<key>format</key><integer>1</integer><key>ptm_ratio</key><real>nan</real>"),
       "ptm_ratio"},
      {"bodies an array",
       "<plist><dict><key>bodies</key><array/><key>metadata</key><dict><key>format</key><integer>1</integer>"
       "<key>ptm_ratio</key><real>32</real></dict></dict></plist>",
       "bodies"},
      {"body a string", withBad("<key>bad</key><string>x</string>"), "bad"},
      {"no anchorpoint",
       withBad("<key>bad</key><dict><key>fixtures</key><array>" + fixture("POLYGON", polygons({kSquare})) +
               "</array></dict>"),
       "anchorpoint"},
      {"anchorpoint a number",
       withBad("<key>bad</key><dict><key>anchorpoint</key><real>0.5</real><key>fixtures</key><array>" +
               fixture("POLYGON", polygons({kSquare})) + "</array></dict>"),
       "anchorpoint"},
      {"anchorpoint not a point", withBad(body("bad", "{0.5}", fixture("POLYGON", polygons({kSquare})))),
       "anchorpoint"},
      {"anchorpoint infinite", withBad(body("bad", "{inf,0}", fixture("POLYGON", polygons({kSquare})))), "anchorpoint"},
      {"fixtures a dict",
       withBad("<key>bad</key><dict><key>anchorpoint</key><string>{0,0}</string><key>fixtures</key><dict>"
               "<key>a</key>" +
               fixture("POLYGON", polygons({kSquare})) + "</dict></dict>"),
       "fixtures"},
      {"fixture a string", badFixture("<string>POLYGON</string>"), "fixture"},
      {"fixture without friction",
       badFixture(replaced(fixture("POLYGON", polygons({kSquare})), "<key>friction</key><real>0.25</real>", "")),
       "friction"},
      {"friction as text",
       badFixture(replaced(fixture("POLYGON", polygons({kSquare})), "<real>0.25</real>", "<string>0.25</string>")),
       "friction"},
      {"mask bits a real",
       badFixture(replaced(fixture("POLYGON", polygons({kSquare})), "<integer>65535</integer>", "<real>1.5</real>")),
       "filter_maskBits"},
      {"fixture_type a number",
       badFixture(replaced(fixture("POLYGON", ""), "<string>POLYGON</string>", "<integer>1</integer>")),
       "fixture_type"},
      {"polygons a string", badFixture(fixture("POLYGON", "<key>polygons</key><string>{0,0}</string>")), "polygons"},
      // A polygon given as a dictionary of 3 to 8 entries once passed the vertex count and crashed.
      {"polygon a dict",
       badFixture(fixture("POLYGON",
                          "<key>polygons</key><array><dict><key>a</key><string>{0,0}</string>"
                          "<key>b</key><string>{9,0}</string><key>c</key><string>{0,9}</string>"
                          "<key>d</key><string>{9,9}</string></dict></array>")),
       "polygon"},
      {"vertex a number",
       badFixture(fixture("POLYGON",
                          "<key>polygons</key><array><array><real>0</real><string>{9,0}</string>"
                          "<string>{0,9}</string></array></array>")),
       "vertex"},
      {"vertex not a point", badPolygon({"{0,0}", "{9,}", "{0,9}"}), "vertex"},
      {"two vertices", badPolygon({"{0,0}", "{1,1}"}), "2 vertices"},
      {"nine vertices",
       badPolygon({"{0,0}", "{9,0}", "{10,1}", "{10,5}", "{9,9}", "{5,10}", "{1,9}", "{0,5}", "{-1,2}"}), "9 vertices"},
      {"collinear", badPolygon({"{0,0}", "{1,1}", "{2,2}"}), "degenerate"},
      {"concave", badPolygon({"{0,0}", "{64,0}", "{64,64}", "{32,16}", "{0,64}"}), "concave"},
      // A star: every turn goes the same way, yet it crosses itself.
      {"self-crossing", badPolygon({"{0,100}", "{59,-81}", "{-95,31}", "{95,31}", "{-59,-81}"}), "concave"},
      {"absurd coordinate", badPolygon({"{0,0}", "{1e30,0}", "{0,64}"}), "vertex"},
      {"infinite coordinate", badPolygon({"{0,0}", "{inf,0}", "{0,64}"}), "vertex"},
      {"nan coordinate", badPolygon({"{0,0}", "{64,nan}", "{0,64}"}), "vertex"},
      {"circle without a radius", badFixture(fixture("CIRCLE", "<key>circle</key><dict/>")), "circle"},
      {"circle an array", badFixture(fixture("CIRCLE", "<key>circle</key><array/>")), "circle"},
      {"circle radius negative",
       badFixture(fixture("CIRCLE",
                          "<key>circle</key><dict><key>radius</key><real>-1</real>"
                          "<key>position</key><string>{0,0}</string></dict>")),
       "circle"},
      {"circle far away",
       badFixture(fixture("CIRCLE",
                          "<key>circle</key><dict><key>radius</key><real>16</real>"
                          "<key>position</key><string>{0,1e30}</string></dict>")),
       "circle"},
  };
  GB2ShapeCache* cache = GB2ShapeCache::sharedGB2ShapeCache();
  // The same fixture with a circle loads: the cases above differ from good files only where named.
  cache->addShapesWithFile(write("shape-ok.plist", badFixture(fixture("CIRCLE", circleFixture))));
  ASSERT_NE(def("bad"), nullptr);
  // log.front() is evaluated only when the assertion fails, and then log has at least one line.
  ASSERT_TRUE(log.empty()) << log.front();
  // The control file registered a body called bad as well; it must be gone before the loop checks
  // that bad is absent.
  cache->reset();
  // All cases reuse this one path, so a refused file must not be remembered as read, or the next
  // case would log nothing.
  const std::string path = scratchPath("shape-bad.plist");
  for (const Case& c : cases) {
    // Makes the size check below count this case's lines alone.
    log.clear();
    cache->addShapesWithFile(write("shape-bad.plist", c.text));
    EXPECT_EQ(def("good"), nullptr) << c.what;
    EXPECT_EQ(def("bad"), nullptr) << c.what;
    EXPECT_EQ(log.size(), 1u) << c.what;
    // Calling front() on an empty vector is undefined, so a case that logged nothing goes on with
    // an empty line and fails the checks below.
    const std::string line = log.empty() ? "" : log.front();
    // rfind with position 0 can match only at the start, so this tests for the prefix: the full
    // path comes first, then the reason.
    EXPECT_EQ(line.rfind("shape file " + path + ": ", 0), 0u) << c.what << ": " << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << c.what << ": " << line;
    EXPECT_NE(line.find("; nothing loaded"), std::string::npos) << c.what << ": " << line;
  }
}

// Two faults that still load as before but leave an area without its shape say so, naming the body.
TEST_F(LoaderTest, LoadsThatLoseAShapeWarnNamingTheBody) {
  GB2ShapeCache* cache = GB2ShapeCache::sharedGB2ShapeCache();
  cache->addShapesWithFile(write("shape-nopolygons.plist", file(body("field-ipad", "{0,0}", fixture("POLYGON", "")))));
  ASSERT_NE(def("field-ipad"), nullptr);
  // The body stays registered but has no shape, which is why a warning is wanted.
  EXPECT_EQ(def("field-ipad")->fixtures, nullptr);
  // ASSERT, because log[0] is read next.
  ASSERT_EQ(log.size(), 1u);
  // The quotes are part of the search, so the name must appear quoted in the line.
  EXPECT_NE(log[0].find("\"field-ipad\""), std::string::npos) << log[0];
  EXPECT_NE(log[0].find("polygons"), std::string::npos) << log[0];

  // The later of two bodies of the same name is the one registered.
  log.clear();
  cache->addShapesWithFile(write(
      "shape-twice.plist", file(body("field-ipad", "{0.1,0.1}", fixture("POLYGON", polygons({kSquare}))) +
                                body("field-ipad", "{0.9,0.9}", fixture("POLYGON", polygons({kSquare, kSquare}))))));
  ASSERT_NE(def("field-ipad"), nullptr);
  EXPECT_EQ(def("field-ipad")->anchorPoint, engine::Point(0.9f, 0.9f));
  ASSERT_NE(def("field-ipad")->fixtures, nullptr);
  // Only the second of the two bodies has two polygons, so a second link proves that its fixtures
  // were kept along with its anchor.
  EXPECT_NE(def("field-ipad")->fixtures->next, nullptr);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("\"field-ipad\""), std::string::npos) << log[0];
  EXPECT_NE(log[0].find("twice"), std::string::npos) << log[0];
}

// The shipped shape files pass every check without a word (a check that is too strict would leave
// an area untappable).
TEST_F(LoaderTest, EveryShippedShapeFileLoadsSilently) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(CRAPS_ASSET_DIR)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".plist") continue;
    ++files;
    GB2ShapeCache::sharedGB2ShapeCache()->addShapesWithFile(entry.path().string());
    // Each file must hold a body named like the file without its extension: a file field.plist
    // needs a body called field.
    const BodyDef* d = def(entry.path().stem().string().c_str());
    ASSERT_NE(d, nullptr) << name;
    EXPECT_NE(d->fixtures, nullptr) << name;
  }
  // Guards against passing with nothing checked, as an empty folder would. Adding or removing a
  // .plist in that folder means changing this number.
  EXPECT_EQ(files, 24);
  EXPECT_TRUE(log.empty()) << log.front();
}
