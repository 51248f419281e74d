"""The 24 shape files parse in the format the shape loader reads: metadata
with format 1 and ptm_ratio 32, one body named "<stem>-ipad" with a point
anchor and POLYGON fixtures carrying every required key, each polygon
convex with 3 to 8 vertices."""

import math
import unittest

import assetcheck as A

REQUIRED_FIXTURE_KEYS = {
    "filter_categoryBits": int, "filter_maskBits": int, "filter_groupIndex": int,
    "friction": float, "density": float, "restitution": float, "isSensor": int,
    "fixture_type": str, "polygons": list,
}


def setUpModule():
    A.require_assets()


class ShapeFiles(unittest.TestCase):
    def test_format(self):
        for stem in A.STEMS:
            with self.subTest(area=stem):
                doc = A.load_shape(stem)
                meta = doc["metadata"]
                self.assertIs(type(meta["format"]), int)
                self.assertEqual(meta["format"], 1)
                self.assertEqual(float(meta["ptm_ratio"]), 32.0)
                self.assertEqual(list(doc["bodies"]), [stem + "-ipad"])
                body = doc["bodies"][stem + "-ipad"]
                ax, ay = A.parse_point(body["anchorpoint"])
                self.assertTrue(math.isfinite(ax) and math.isfinite(ay))
                self.assertGreater(len(body["fixtures"]), 0)
                for fixture in body["fixtures"]:
                    for key, kind in REQUIRED_FIXTURE_KEYS.items():
                        self.assertIn(key, fixture)
                        value = fixture[key]
                        if kind is float:
                            self.assertIsInstance(value, (int, float), key)
                        else:
                            self.assertIsInstance(value, kind, key)
                    self.assertEqual(fixture["fixture_type"], "POLYGON")
                    self.assertEqual(fixture["isSensor"], 0)
                    self.assertEqual(fixture["filter_maskBits"] & 0xFFFF, 0xFFFF)
                    self.assertGreater(len(fixture["polygons"]), 0)

    def test_polygons_are_convex_with_3_to_8_vertices(self):
        for stem in A.STEMS:
            _, polys = A.shape_polygons(stem)
            for i, poly in enumerate(polys):
                with self.subTest(area=stem, polygon=i):
                    self.assertGreaterEqual(len(poly), 3)
                    self.assertLessEqual(len(poly), 8)
                    # counter-clockwise, every turn strictly left, no welded vertices
                    self.assertGreater(A.signed_area(poly), 1.0)
                    for k in range(len(poly)):
                        a, b, c = poly[k - 1], poly[k], poly[(k + 1) % len(poly)]
                        self.assertGreater(A.edge_cross(a, b, c), 1e-6, "reflex or straight vertex %d" % k)
                        self.assertGreater(math.dist(a, b), 0.5, "vertices closer than half a point")


if __name__ == "__main__":
    unittest.main()
