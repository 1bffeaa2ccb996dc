// Course membership in the importer on sources of many outlines (a country's extract), each with
// a hole line inside it, and as many courses made of hole lines outside every outline: FindCourses
// through its grids beside the reference, every hole line's start tested against every outline's
// box, in the same run.
#include "tools/import/Gdal.h"
#include "tools/import/Membership.h"

#include <benchmark/benchmark.h>

namespace {

using namespace golfview::tools::import;

OGRPolygon* Square(double x0, double y0, double side) {
    OGRLinearRing ring;
    ring.addPoint(x0, y0);
    ring.addPoint(x0, y0 + side);
    ring.addPoint(x0 + side, y0 + side);
    ring.addPoint(x0 + side, y0);
    ring.closeRings();
    auto* polygon = new OGRPolygon;
    polygon->addRing(&ring);
    return polygon;
}

OGRLineString* Segment(double x0, double y0, double x1, double y1) {
    auto* line = new OGRLineString;
    line->addPoint(x0, y0);
    line->addPoint(x1, y1);
    return line;
}

// `outlines` courses of 500 m on a grid 1 km apart, a hole line inside each; `outside` of them
// have a second hole line beside the outline instead, a course of its own.
Source Many(int outlines, bool outside) {
    Source source;
    const int side = 150;
    for (int i = 0; i < outlines; ++i) {
        const double x0 = 4.0 + (i % side) * 0.01, y0 = 50.0 + (i / side) * 0.01;
        Feature& outline = source.Features.emplace_back();
        outline.Id = "way/" + std::to_string(2 * i + 10);
        outline.Tags = {{"leisure", "golf_course"}, {"name", "C" + std::to_string(i)}};
        outline.Geometry = Own(Square(x0, y0, 0.005));
        Feature& line = source.Features.emplace_back();
        line.Id = "way/" + std::to_string(2 * i + 11);
        line.Tags = {{"golf", "hole"}, {"ref", "1"}};
        const double at = outside ? 0.006 : 0.001;
        line.Geometry = Own(Segment(x0 + at, y0 + at, x0 + at + 0.002, y0 + at + 0.002));
    }
    for (Feature& f : source.Features) f.What = KindOf(f);
    return source;
}

void BM_FindCourses(benchmark::State& state) {
    Source source = Many(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::size_t courses = 0;
    for (auto _ : state) {
        const Courses found = FindCourses(source);
        courses = found.List.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["courses"] = static_cast<double>(courses);
}
BENCHMARK(BM_FindCourses)
    ->ArgsProduct({{2000, 10000, 20000}, {0}})
    ->Args({2000, 1})
    ->Args({5000, 1})
    ->Unit(benchmark::kMillisecond);

// The reference: each hole line's start against every outline's box, as a search without an
// index does before any exact test.
void BM_EveryOutlineBox(benchmark::State& state) {
    const Source source = Many(static_cast<int>(state.range(0)), false);
    std::vector<OGREnvelope> boxes;
    std::vector<OGRPoint> starts;
    for (const Feature& f : source.Features) {
        if (f.What == Kind::Outline) {
            f.Geometry->getEnvelope(&boxes.emplace_back());
        } else {
            f.Geometry->toLineString()->StartPoint(&starts.emplace_back());
        }
    }
    for (auto _ : state) {
        std::size_t inside = 0;
        for (const OGRPoint& p : starts) {
            for (const OGREnvelope& b : boxes) {
                inside += p.getX() >= b.MinX && p.getX() <= b.MaxX && p.getY() >= b.MinY &&
                          p.getY() <= b.MaxY;
            }
        }
        benchmark::DoNotOptimize(inside);
    }
}
BENCHMARK(BM_EveryOutlineBox)->Arg(2000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
