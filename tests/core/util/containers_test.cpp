/*
 * Tests two growing arrays: QPtrArrayClass, which deletes the objects behind its pointers, and
 * QNumsArrayClass, which holds 16-bit numbers. Both start with 100 slots by default and grow by
 * 100 when full. Most pointer tests store Counted objects, whose destructor adds the id to a
 * static list, and read from that list what was deleted. The fixture empties the list before each
 * test.
 */
#include "core/util/nums_array.h"
#include "core/util/ptr_array.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts its deletions, so a test sees which elements an operation deleted and how often.
struct Counted {
    explicit Counted(int i) : id(i) {}
    ~Counted() { deleted.push_back(id); }
    int id;
    static std::vector<int> deleted;
};
std::vector<int> Counted::deleted;

class PtrArray : public testing::Test {
protected:
    void SetUp() override { Counted::deleted.clear(); }
};

}  // namespace

TEST_F(PtrArray, TheHundredAndFirstAddGrowsByAHundredAndKeepsTheOrder)
{
    QPtrArrayClass<Counted> a;
    EXPECT_EQ(a.AllocElm, 100);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Add(new Counted(i)), i);
    EXPECT_EQ(a.AllocElm, 100);
    EXPECT_EQ(a.Add(new Counted(100)), 100);
    EXPECT_EQ(a.AllocElm, 200);
    EXPECT_EQ(a.Size(), 101);
    for (int i = 0; i <= 100; ++i) EXPECT_EQ(a.GetElem(i)->id, i);
    // Slots gained by growing are set to null, although the count of 101 does not reach them.
    for (int i = 101; i < 200; ++i) EXPECT_EQ(a.PtrArray[i], nullptr);
    EXPECT_TRUE(Counted::deleted.empty());
}

// The slots are taken by the first Add: before it, every operation answers as on an empty
// array, and each change is counted for the indexes built over an array.
TEST_F(PtrArray, ANewArrayIsEmptyUntilItsFirstAddAndCountsEachChange)
{
    QPtrArrayClass<Counted> a;
    EXPECT_EQ(a.Size(), 0);
    EXPECT_EQ(a.GetElem(0), nullptr);
    EXPECT_EQ(a[0], nullptr);
    EXPECT_EQ(a.GetIndex(nullptr), -1);
    a.DeleteElem(0);
    a.RemoveElem(0);
    // Generations are compared only for being different, so the size of the step is left open.
    // UnSize and Clear count as changes even on an empty array.
    unsigned generation = a.Generation;
    a.UnSize();
    EXPECT_NE(a.Generation, generation);
    generation = a.Generation;
    a.Clear();
    EXPECT_NE(a.Generation, generation);
    EXPECT_EQ(a.AllocElm, 100);

    Counted* first = new Counted(1);
    generation = a.Generation;
    EXPECT_EQ(a.Add(first), 0);
    EXPECT_NE(a.Generation, generation);
    EXPECT_EQ(a.AllocElm, 100);
    EXPECT_EQ(a[0], first);
    // The slots are read directly because GetElem answers null past the count whatever they hold.
    for (int i = 1; i < 100; ++i) EXPECT_EQ(a.PtrArray[i], nullptr);
    generation = a.Generation;
    a.RemoveElem(0);
    EXPECT_NE(a.Generation, generation);
    delete first;
    EXPECT_EQ(Counted::deleted, std::vector<int>{1});
}

TEST_F(PtrArray, IndexingOutsideTheElementsGivesNull)
{
    QPtrArrayClass<Counted> a;
    a.Add(new Counted(1));
    EXPECT_EQ(a[-1], nullptr);
    // Index 1 lies within the 100 slots but past the count, which is the bound that matters.
    EXPECT_EQ(a[1], nullptr);
    EXPECT_EQ(a.GetElem(100), nullptr);
    EXPECT_EQ(a[0]->id, 1);
}

TEST_F(PtrArray, ClearDeletesEachNonNullElementOnceAndKeepsTheCapacity)
{
    {
        QPtrArrayClass<Counted> a;
        // Of the 150 indexes, 50 leave remainder 1 (1, 4, up to 148) and store null, so 100
        // objects remain to be deleted. A null still counts as an element.
        for (int i = 0; i < 150; ++i) a.Add(i % 3 == 1 ? nullptr : new Counted(i));
        EXPECT_EQ(a.Size(), 150);
        a.Clear();
        EXPECT_EQ(a.Size(), 0);
        EXPECT_EQ(a.AllocElm, 200);
        EXPECT_EQ(Counted::deleted.size(), 100u);
        a.Add(new Counted(999));
    }
    // The destructor deleted only what was added after the Clear.
    EXPECT_EQ(Counted::deleted.size(), 101u);
    EXPECT_EQ(Counted::deleted.back(), 999);
}

TEST_F(PtrArray, UnSizeForgetsWithoutDeletingAndAddOverwritesSlotZero)
{
    // This object is on the stack, so the array must have forgotten it before its destructor runs.
    Counted kept(7);
    {
        QPtrArrayClass<Counted> a;
        a.Add(&kept);
        a.UnSize();
        EXPECT_EQ(a.Size(), 0);
        EXPECT_EQ(a.PtrArray[0], &kept);  // the slot keeps its old pointer
        EXPECT_EQ(a.Add(new Counted(8)), 0);
        EXPECT_EQ(a[0]->id, 8);
    }
    EXPECT_EQ(Counted::deleted, std::vector<int>{8});
    Counted::deleted.clear();
}

TEST_F(PtrArray, DeleteAndRemoveCloseTheGapAndIgnoreIndicesOutside)
{
    QPtrArrayClass<Counted> a;
    for (int i = 0; i < 4; ++i) a.Add(new Counted(i));
    a.DeleteElem(-1);
    a.DeleteElem(4);
    a.RemoveElem(-1);
    a.RemoveElem(4);
    EXPECT_EQ(a.Size(), 4);
    EXPECT_TRUE(Counted::deleted.empty());

    a.DeleteElem(1);
    EXPECT_EQ(Counted::deleted, std::vector<int>{1});
    ASSERT_EQ(a.Size(), 3);
    // Taking index 1 out of 0, 1, 2, 3 leaves 0, 2, 3. Later elements move down, so an index kept
    // from before the call may name another element.
    EXPECT_EQ(a[1]->id, 2);
    EXPECT_EQ(a[2]->id, 3);

    Counted* taken = a[0];
    a.RemoveElem(0);
    EXPECT_EQ(Counted::deleted.size(), 1u);  // the caller keeps it
    EXPECT_EQ(a.Size(), 2);
    EXPECT_EQ(a.GetIndex(taken), -1);
    EXPECT_EQ(a.GetIndex(a[1]), 1);
    delete taken;
}

namespace {
// An instance whose rule is not a plain delete (as the MP3 players close their clip first).
struct Closable {
    // Points outside the element, so the flag can still be read after the element is freed.
    bool* closed;
};
struct CloseThenFree {
    // The flag is reached through c, so it must be set before the delete.
    void operator()(Closable* c) const
    {
        *c->closed = true;
        delete c;
    }
};
}  // namespace

TEST_F(PtrArray, EachInstanceDeletesByItsOwnRule)
{
    bool closed = false;
    {
        QPtrArrayClass<Closable, CloseThenFree> a;
        a.Add(new Closable{&closed});
    }
    EXPECT_TRUE(closed);
}

TEST(NumsArray, GrowsGetsDeletesAndAnswersFFFFOutside)
{
    QNumsArrayClass a;
    EXPECT_EQ(a.AllocElm, 100);
    for (int i = 0; i < 101; ++i) a.Add(WORD(i));
    EXPECT_EQ(a.AllocElm, 200);
    EXPECT_EQ(a.MaxElm, 101);
    EXPECT_EQ(a.Get(100), 100);
    // 0xFFFF can also be a stored value, as in the sort test, so only a comparison with MaxElm
    // tells whether an index was outside.
    EXPECT_EQ(a.Get(101), 0xFFFF);  // index MaxElm
    EXPECT_EQ(a.Get(-1), 0xFFFF);
    a.DeleteElem(-1);
    a.DeleteElem(101);
    EXPECT_EQ(a.MaxElm, 101);
    a.DeleteElem(0);
    EXPECT_EQ(a.MaxElm, 100);
    EXPECT_EQ(a.Get(0), 1);
    EXPECT_EQ(a.Get(99), 100);

    QNumsArrayClass big(1000);
    EXPECT_EQ(big.AllocElm, 1000);
}

TEST(NumsArray, SortIsAscendingAsUnsignedSixteenBitValues)
{
    struct Case { std::vector<WORD> in, out; };
    // Read as signed numbers, 65535 would be -1 and 32768 would be -32768, and both would sort to
    // the front. Equal values are all kept.
    const Case cases[] = {
        {{3, 65535, 1}, {1, 3, 65535}},
        {{}, {}},
        {{5, 5, 0, 32768, 32767}, {0, 5, 5, 32767, 32768}},
    };
    for (const Case& c : cases) {
        QNumsArrayClass a;
        for (WORD v : c.in) a.Add(v);
        a.Sort();
        std::vector<WORD> got(a.NumsArray, a.NumsArray + a.MaxElm);
        EXPECT_EQ(got, c.out);
    }
}

TEST(NumsArray, CopyReplacesTheValuesAndNeverShrinksTheBuffer)
{
    QNumsArrayClass target;
    // 250 values take the capacity from 100 through 200 to 300, and copying an empty list keeps it
    // there.
    for (int i = 0; i < 250; ++i) target.Add(WORD(i));
    QNumsArrayClass empty;
    target.Copy(empty);
    EXPECT_EQ(target.MaxElm, 0);
    EXPECT_EQ(target.AllocElm, 300);

    QNumsArrayClass source;
    for (int i = 0; i < 120; ++i) source.Add(WORD(1000 + i));
    QNumsArrayClass small;
    // 120 values do not fit in the initial 100 slots, so the copy grows the target to 200.
    small.Copy(source);
    EXPECT_EQ(small.MaxElm, 120);
    EXPECT_EQ(small.AllocElm, 200);
    EXPECT_EQ(small.Get(119), 1119);

    // A list copied onto itself keeps its values.
    small.Copy(small);
    EXPECT_EQ(small.MaxElm, 120);
    EXPECT_EQ(small.Get(0), 1000);
}
