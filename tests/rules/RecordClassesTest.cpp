// The right set, the decomposition record and the module object.

#include <gtest/gtest.h>

#include "engine/Ref.h"
#include "rules/LocalGameLogic.h"
#include "tests/rules/RulesTestUtil.h"

using namespace rules_test;

namespace {
// Holds the one reference that createWithNoAutoRelease hands over and gives it back in the
// destructor, so a case leaves nothing behind in the autorelease pool. Use it only as a plain
// local: a copy would release the same object twice.
struct Right {
    BQT_CChiHuRight* p = BQT_CChiHuRight::createWithNoAutoRelease();
    ~Right() { p->release(); }
    BQT_CChiHuRight* operator->() { return p; }
};
}  // namespace

// The top four bits are the selector and the low 28 bits the right itself, so 0x0FFFFFFF is the
// largest accepted value. Rejection here does not mean that every operation ignores a value:
// assignment still takes words with selector 0xF, as complements.
TEST(RulesChiHuRight, SelectorBitsDecideWhatIsAccepted) {
    EXPECT_TRUE(BQT_CChiHuRight::isValidRight(0x00000000));
    EXPECT_TRUE(BQT_CChiHuRight::isValidRight(0x0FFFFFFF));
    EXPECT_FALSE(BQT_CChiHuRight::isValidRight(0x10000000));
    EXPECT_FALSE(BQT_CChiHuRight::isValidRight(0xF0000001));
}

// With selector 0 the data replaces the word and is not merged into it: 0x3 followed by 0x1000
// leaves 0x1000, without the old bits. Selector 0xF stores the inverted data, so 0xF0000000 fills
// all 28 bits.
TEST(RulesChiHuRight, Assignment) {
    struct Case {
        uint32_t before;
        uint32_t data;
        uint32_t after;
    } cases[] = {
        {0x00000003, 0x00001000, 0x00001000},
        {0x00000003, 0x00000000, 0x00000000},
        {0x00000003, 0xFFFFEFFF, 0x00001000},  // complemented right: low 28 bits of the complement
        {0x00000003, 0xF0000000, 0x0FFFFFFF},
        {0x00000003, 0x10000005, 0x00000003},  // selector 0x1: unchanged
        {0x00000003, 0xE0000005, 0x00000003},
    };
    for (const auto& k : cases) {
        Right r;
        r->m_dwRightFunc() = k.before;
        // The call answers the object itself, also when the data was ignored, so calls can be
        // chained.
        EXPECT_EQ(&r->assignmentWithRightData(k.data), r.p);
        EXPECT_EQ(r->m_dwRightFunc(), k.after) << std::hex << k.data;
    }
}

// AND uses a complemented right as it stands, without inverting it first: 0xC & 0xFFFFFFFB is 0x8,
// which removes bit 0x4 from the set. OR must ignore the same word, since merging it would set
// bits above the low 28.
TEST(RulesChiHuRight, OrAndAnd) {
    struct Case {
        uint32_t before;
        uint32_t data;
        uint32_t orAfter;
        uint32_t andAfter;
    } cases[] = {
        {0x0000000C, 0x00000005, 0x0000000D, 0x00000004},
        {0x0000000C, 0x10000005, 0x0000000C, 0x0000000C},  // wrong selector: both ignore it
        {0x0000000C, 0xFFFFFFFB, 0x0000000C, 0x00000008},  // complemented right: only AND takes it
        {0x0FFFFFFF, 0xF0000000, 0x0FFFFFFF, 0x00000000},
        {0x0000000C, 0x7FFFFFFF, 0x0000000C, 0x0000000C},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.before << " " << k.data);
        Right a, b, c, d;
        // Each operation changes its object, so the four calls need four sets with the same
        // starting word. The chained assignment works because m_dwRightFunc() gives access to the
        // stored word.
        a->m_dwRightFunc() = b->m_dwRightFunc() = c->m_dwRightFunc() = d->m_dwRightFunc() = k.before;
        a->orEqualWithRightData(k.data);
        b->orWithRightData(k.data);
        c->andEqualWithRightData(k.data);
        d->andWithRightData(k.data);
        EXPECT_EQ(a->m_dwRightFunc(), k.orAfter);
        EXPECT_EQ(b->m_dwRightFunc(), k.orAfter);
        EXPECT_EQ(c->m_dwRightFunc(), k.andAfter);
        EXPECT_EQ(d->m_dwRightFunc(), k.andAfter);
    }
}

// The data is read by the rules of assignment, so two words compare as equal when assigning the
// data would leave the set unchanged. 0xFFFFFFFB is the complement of 4 and therefore differs from
// 5.
TEST(RulesChiHuRight, ComparisonsDoNotChangeTheSet) {
    struct Case {
        uint32_t word;
        uint32_t data;
        bool equal;
    } cases[] = {
        {0x00000005, 0x00000005, true},
        {0x00000005, 0x00000004, false},
        {0x00000005, 0xFFFFFFFA, true},  // complement of 5
        {0x00000005, 0xFFFFFFFB, false},
        {0x00000005, 0x10000009, true},  // assigning it would leave the word as it is
    };
    for (const auto& k : cases) {
        Right r;
        r->m_dwRightFunc() = k.word;
        EXPECT_EQ(r->isEqualRightWithData(k.data), k.equal) << std::hex << k.data;
        EXPECT_EQ(r->isNotEqualRightWithData(k.data), !k.equal);
        EXPECT_EQ(r->m_dwRightFunc(), k.word);
    }
    Right a, b;
    a->m_dwRightFunc() = 7;
    b->m_dwRightFunc() = 7;
    EXPECT_TRUE(a->isEqualRightWithRight(*b.p));
    EXPECT_FALSE(a->isNotEqualRightWithRight(*b.p));
    b->m_dwRightFunc() = 6;
    EXPECT_FALSE(a->isEqualRightWithRight(*b.p));
    EXPECT_TRUE(a->isNotEqualRightWithRight(*b.p));
}

TEST(RulesChiHuRight, EmptyGetAndSet) {
    Right r;
    EXPECT_TRUE(r->isEmpty());
    r->m_dwRightFunc() = 0x42;
    EXPECT_FALSE(r->isEmpty());

    uint32_t out[2] = {0xDEAD, 0xBEEF};
    // A buffer of size zero is refused before anything is written, which the untouched 0xDEAD
    // shows.
    EXPECT_FALSE(r->getRightData(out, 0));
    EXPECT_EQ(out[0], 0xDEADu);
    EXPECT_TRUE(r->getRightData(out, 2));
    EXPECT_EQ(out[0], 0x42u);
    // The set is a single word, so the second slot stays as it was even though the caller offered
    // room for two.
    EXPECT_EQ(out[1], 0xBEEFu);

    const uint32_t in[2] = {0x11, 0x22};
    // More words than the set holds are refused and the old value survives. A count of zero is
    // accepted and clears the set, whatever the pointer refers to.
    EXPECT_FALSE(r->setRightData(in, 2));
    EXPECT_EQ(r->m_dwRightFunc(), 0x42u);
    EXPECT_TRUE(r->setRightData(in, 1));
    EXPECT_EQ(r->m_dwRightFunc(), 0x11u);
    EXPECT_TRUE(r->setRightData(in, 0));
    EXPECT_TRUE(r->isEmpty());

    r->m_dwRightFunc() = 0x42;
    r->setEmpty();
    EXPECT_TRUE(r->isEmpty());
    r->m_dwRightFunc() = 0x42;
    EXPECT_TRUE(r->init());
    EXPECT_TRUE(r->isEmpty());
}

TEST(RulesRecords, CreateAutoreleasesOrHandsOverTheReference) {
    auto& pool = eng::AutoreleasePool::getInstance();
    // Starts from an empty pool so that the size of 3 checked below counts only the objects
    // created here.
    pool.clear();
    _tagAnalyseItem it = item(0x11, {1, 8, 8, 16}, {0x12, 0x13, 0x14, 0x35});

    BQT_AnalyseItemClass* a = BQT_AnalyseItemClass::create(&it);
    BQT_CChiHuRight* r = BQT_CChiHuRight::create();
    LocalGameLogic* l = LocalGameLogic::create();
    ASSERT_TRUE(a && r && l);
    EXPECT_TRUE(pool.contains(a) && pool.contains(r) && pool.contains(l));
    EXPECT_TRUE(r->isEmpty());

    // This variant stays out of the pool with a count of 1, so the caller must release it.
    BQT_AnalyseItemClass* owned = BQT_AnalyseItemClass::createWithNoAutoRelease(&it);
    EXPECT_FALSE(pool.contains(owned));
    EXPECT_EQ(owned->getReferenceCount(), 1u);
    owned->release();

    // A null source gives null and adds nothing to the pool.
    EXPECT_EQ(BQT_AnalyseItemClass::create(nullptr), nullptr);
    EXPECT_EQ(pool.size(), 3u);
    pool.clear();
}

TEST(RulesRecords, AnalyseItemHoldsACopy) {
    _tagAnalyseItem it = item(0x11, {1, 8, 8, 16}, {0x12, 0x13, 0x14, 0x35});
    // item() leaves the card table zeroed, so one byte is planted to show that the table is copied
    // too.
    it.cbCardData[2][1] = 0x77;
    BQT_AnalyseItemClass* a = BQT_AnalyseItemClass::createWithNoAutoRelease(&it);
    // The source is changed after creation; the record must still answer with the earlier values.
    it.cbCardEye = 0x29;
    it.cbWeaveKind[0] = 0;
    it.cbCardData[2][1] = 0;

    EXPECT_EQ(a->getStructFun().cbCardEye, 0x11);
    EXPECT_EQ(a->cbWeaveKindFun()[0], 1);
    EXPECT_EQ(a->cbCenterCardFun()[3], 0x35);
    EXPECT_EQ(a->cbCardDataFun()[2][1], 0x77);

    // Kinds and centres are reached in place.
    a->cbWeaveKindFun()[1] = 0x10;
    a->cbCenterCardFun()[1] = 0x19;
    EXPECT_EQ(a->getStructFun().cbWeaveKind[1], 0x10);
    EXPECT_EQ(a->getStructFun().cbCenterCard[1], 0x19);
    a->release();
}
