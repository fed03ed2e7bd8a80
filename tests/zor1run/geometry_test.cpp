// Movement arithmetic and integer built-ins, called through the dispatcher as a game
// calls them: the language's own example values must come out exactly.
#include <gtest/gtest.h>

#include <climits>

#include "harness.h"
#include "input.h"
#include "mini_game.h"

using mini_game::call;
using zortest::Game;

namespace {

// Dispatcher codes passed to mini_game::call; fname is indexed by these same numbers.
enum Code {
    key = 1,
    get_distx = 10,
    get_disty = 11,
    get_angle = 12,
    get_dist = 13,
    fget_dist = 49,
    fget_angle = 50,
    advance = 56,
    abs_ = 57,
    sqrt_ = 61,
    pow_ = 62,
    near_angle = 65,
};

struct Case {
    const char* name;
    int code;
    std::initializer_list<int32_t> args;
    int32_t want;
};

// Each case is tagged with its name, so a failure shows which call gave the wrong value.
void check(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; c++) {
        SCOPED_TRACE(c->name);
        EXPECT_EQ(call(c->code, c->args), c->want);
    }
}

// Angles are in thousandths of a degree, so 90000 is a quarter turn. A positive angle points up,
// which is negative y on screen.
TEST(Geometry, DistancesAlongAnAngle) {
    mini_game::IdleGame g;
    const Case cases[] = {
        // Single-precision cos of a quarter turn is -4.4e-8: times 100 truncates to 0.
        {"x at 0", get_distx, {0, 100}, 100},
        {"y at 0", get_disty, {0, 100}, 0},
        {"x at 90000", get_distx, {90000, 100}, 0},
        {"y at 90000 (up is negative y)", get_disty, {90000, 100}, -100},
        {"x at 180000", get_distx, {180000, 100}, -100},
        {"y at 180000", get_disty, {180000, 100}, 0},
        {"x at 270000", get_distx, {270000, 100}, 0},
        {"y at 270000", get_disty, {270000, 100}, 100},
        {"x at -90000", get_distx, {-90000, 100}, 0},
        {"y at -90000", get_disty, {-90000, 100}, 100},
        {"x at 45000 truncates", get_distx, {45000, 100}, 70},
        {"y at 45000 truncates toward zero", get_disty, {45000, 100}, -70},
        // Single-precision cos of 60000 is 0.49999997: the product truncates to 499.
        {"x at 60000", get_distx, {60000, 1000}, 499},
        {"negative distance", get_distx, {0, -37}, -37},
    };
    // At 45000: sin 45° × 100 is 70.7, truncated to 70, or to -70 for the upward y.
    check(std::begin(cases), std::end(cases));
}

TEST(Geometry, AnglesAndDistancesBetweenPoints) {
    mini_game::IdleGame g;
    // Past the limit the differences are halved with the low bit lost: 46001 gives 23000, doubled
    // to 46000. INT_MAX minus INT_MIN wraps to -1 in 32 bits, so the distance is 1.
    const Case cases[] = {
        {"angle to the right", fget_angle, {10, 10, 20, 10}, 0},
        {"angle up (smaller y)", fget_angle, {10, 10, 10, 0}, 90000},
        {"angle down", fget_angle, {10, 10, 10, 20}, -90000},
        {"angle to the left", fget_angle, {10, 10, 0, 10}, 180000},
        {"angle to the same point", fget_angle, {5, 5, 5, 5}, 0},
        {"angle up-right", fget_angle, {0, 0, 100, -100}, 45000},
        {"dist 3-4-5", fget_dist, {0, 0, 3, 4}, 5},
        {"dist with negative differences", fget_dist, {3, 4, 0, 0}, 5},
        // 30000 + 40000 > 45999: halved once, 2 * sqrt(15000^2 + 20000^2).
        {"dist halved once", fget_dist, {0, 0, 30000, 40000}, 50000},
        // Odd differences lose their low bit in the halving: 2 * sqrt(15000^2 + 20000^2).
        {"dist halving truncates", fget_dist, {0, 0, 30001, 40001}, 50000},
        {"dist at the halving limit", fget_dist, {0, 0, 45999, 0}, 45999},
        {"dist just past the limit", fget_dist, {0, 0, 46001, 0}, 46000},
        {"differences wrap in 32 bits", fget_dist, {INT_MIN, 0, INT_MAX, 0}, 1},
    };
    check(std::begin(cases), std::end(cases));
}

TEST(Geometry, IntegerFunctions) {
    mini_game::IdleGame g;
    // 3^21 is 10460353203, which wraps in 32 bits. A negative exponent gives 0. sqrt of a negative
    // uses its magnitude, so sqrt(-17) is 4. sqrt(INT_MIN) is 46340, because 46340² = 2147395600 ≤
    // 2^31.
    const Case cases[] = {
        {"pow(3, 4)", pow_, {3, 4}, 81},
        {"pow(5, 0)", pow_, {5, 0}, 1},
        {"pow(5, 1)", pow_, {5, 1}, 5},
        {"pow(5, -2)", pow_, {5, -2}, 0},
        {"pow(-2, 3)", pow_, {-2, 3}, -8},
        {"pow wraps in 32 bits", pow_, {2, 32}, 0},
        {"pow(3, 21) wraps", pow_, {3, 21}, int32_t(uint32_t(10460353203ull))},
        {"pow with a huge exponent", pow_, {1, INT_MAX}, 1},
        {"abs(-7)", abs_, {-7}, 7},
        {"abs(7)", abs_, {7}, 7},
        {"abs of the most negative stays", abs_, {INT_MIN}, INT_MIN},
        {"sqrt(-17)", sqrt_, {-17}, 4},
        {"sqrt(16)", sqrt_, {16}, 4},
        {"sqrt(INT_MIN)", sqrt_, {INT_MIN}, 46340},
        // 350000 is first taken as -10000; the result is not brought back into range.
        {"near_angle steps the short way", near_angle, {350000, 10000, 5000}, -5000},
        {"near_angle stops at the target", near_angle, {350000, 10000, 30000}, 10000},
        {"near_angle downward", near_angle, {20000, 10000, 3000}, 17000},
        {"near_angle negative increment", near_angle, {0, 10000, -3000}, 3000},
        {"near_angle at the target", near_angle, {10000, 10000, 5}, 10000},
        {"near_angle near the int limits", near_angle, {INT_MIN, INT_MAX, 0}, 2147316352},
    };
    check(std::begin(cases), std::end(cases));
}

TEST(Geometry, AngleAndDistanceToProcesses) {
    mini_game::IdleGame g;
    // The calling process sits at (100, 100); each other process is placed relative to it.
    mem[id + _X] = 100;
    mem[id + _Y] = 100;
    const struct {
        const char* name;
        int x, y, angle, dist;
    } cases[] = {
        {"above", 100, 40, 90000, 60},  {"below", 100, 130, -90000, 30},
        {"left", 20, 100, 180000, 80},  {"right and below", 103, 104, -53130, 5},
        {"same place", 100, 100, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh process with code 7 is added for each case.
        const int other = mini_game::add_process(7);
        mem[other + _X] = c.x;
        mem[other + _Y] = c.y;
        // For the right-and-below case, the difference is (3, 4): the distance is 5, and the angle
        // is -atan(4/3), -53.13°, truncated to -53130.
        EXPECT_EQ(call(get_angle, {other}), c.angle);
        EXPECT_EQ(call(get_dist, {other}), c.dist);
    }
}

// An identifier that names no process block is error 141, not a read of whatever lies
// there.
TEST(Geometry, AngleToANonProcessIsAnError) {
    for (int code : {int(get_angle), int(get_dist)}) {
        SCOPED_TRACE(code);
        mini_game::IdleGame g;
        // Identifiers that name no process block: zero, negative, just below id_init and at the
        // top of memory.
        for (int32_t bad : {0, -5, id_init - 2, imem_max - 1}) {
            auto r = zortest::capture_end([&] { call(code, {bad}); });
            EXPECT_TRUE(r.ended);
            // The report uses fname[code], so each built-in's error carries its own name.
            EXPECT_EQ(r.output, mini_game::report(141, fname[code]));
        }
    }
}

TEST(Geometry, AdvanceMovesAlongTheOwnAngle) {
    mini_game::IdleGame g;
    const struct {
        const char* name;
        int angle, dist, x, y;
    } cases[] = {
        {"right", 0, 10, 110, 100},     {"up", 90000, 10, 100, 90},
        {"left", 180000, 10, 90, 100},  {"down", 270000, 10, 100, 110},
        {"backwards", 0, -10, 90, 100}, {"diagonal", 45000, 100, 170, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Position is reset every case because advance moves the process in place.
        mem[id + _X] = 100;
        mem[id + _Y] = 100;
        mem[id + _Angle] = c.angle;
        // advance returns its distance. On the diagonal, cos 45° × 100 is truncated to 70, giving
        // (170, 30).
        EXPECT_EQ(call(advance, {c.dist}), c.dist);
        EXPECT_EQ(mem[id + _X], c.x);
        EXPECT_EQ(mem[id + _Y], c.y);
    }
}

TEST(Geometry, KeyReadsTheKeyTable) {
    mini_game::IdleGame g;
    // The key table is written directly; key returns the entry for codes 1 to 127 and error 101
    // outside them.
    kbdFLAGS[30] = 1;
    EXPECT_EQ(call(key, {30}), 1);
    EXPECT_EQ(call(key, {31}), 0);
    EXPECT_EQ(call(key, {127}), 0);
    for (int32_t bad : {0, -1, 128, INT_MIN}) {
        SCOPED_TRACE(bad);
        auto r = zortest::capture_end([&] { call(key, {bad}); });
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(r.output, mini_game::report(101, "key"));
    }
}

}  // namespace
