/*
 * Feeds number text through readRandomTableStream and checks the entries left in gRandomTable and
 * the values that takeRandomA, takeRandomB and takeRandomC then hand out. The table and its
 * cursors are globals shared by the tests, so each test loads its own text, which also puts the
 * cursors back to 0, 0, 32 and 0. A take moves its cursor on by one, wraps it into the table and
 * returns the entry there, so the start position itself is skipped at first. With countingTable as
 * input, an entry's position can be worked back from its value.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "common/random_table.h"
#include "services/random_table.h"

namespace {

void readTableText (const std::string &text)
{
    FILE *stream = tmpfile ();
    ASSERT_NE (stream, nullptr);
    fwrite (text.data (), 1, text.size (), stream);
    // The write leaves the position at the end of the file; without the rewind the loader would
    // find no text.
    rewind (stream);
    readRandomTableStream (stream);
    fclose (stream);
}

// Entry i holds i * 3 + 1, so every position is recognisable.
std::string countingTable ()
{
    std::string text;
    // A line break follows every eighth entry, so entry 8 is preceded by one and the load also
    // covers blanks ahead of a number.
    for (int i = 0; i < RANDOM_TABLE_SIZE; i++)
        text += std::to_string (i * 3 + 1) + "]" + (i % 8 == 7 ? "\n" : "");
    return text;
}

TEST (RandomTable, cursorsTakeTheEntryAfterTheirResetPosition)
{
    readTableText (countingTable ());
    EXPECT_EQ (takeRandomA (), 1 * 3 + 1);
    EXPECT_EQ (takeRandomA (), 2 * 3 + 1);
    EXPECT_EQ (takeRandomB (), 1 * 3 + 1);
    // C starts at 32, so its first take reads entry 33, which holds 100.
    EXPECT_EQ (takeRandomC (), 33 * 3 + 1);
    EXPECT_EQ (takeRandomC (), 34 * 3 + 1);
    EXPECT_EQ (gRandCursorA, 2);
    EXPECT_EQ (gRandCursorB, 1);
    EXPECT_EQ (gRandCursorC, 34);
    EXPECT_EQ (gRandCursorD, 0);
}

TEST (RandomTable, entryZeroComesOnlyAfterACursorHasGoneRound)
{
    readTableText (countingTable ());
    // These takes lead from cursor 0 to the last entry, 6399; the next one wraps to entry 0.
    for (int i = 0; i < RANDOM_TABLE_SIZE - 1; i++)
        takeRandomA ();
    EXPECT_EQ (gRandCursorA, RANDOM_TABLE_SIZE - 1);
    EXPECT_EQ (takeRandomA (), 1);
    EXPECT_EQ (gRandCursorA, 0);
    EXPECT_EQ (takeRandomA (), 4);
}

TEST (RandomTable, loadingResetsCursorsLeftAnywhere)
{
    gRandCursorA = 17;
    gRandCursorB = 6399;
    gRandCursorC = -40;
    gRandCursorD = 99;
    readTableText ("5]");
    EXPECT_EQ (gRandCursorA, 0);
    EXPECT_EQ (gRandCursorB, 0);
    EXPECT_EQ (gRandCursorC, 32);
    EXPECT_EQ (gRandCursorD, 0);
}

TEST (RandomTable, shortTableLeavesTheRestZeroEvenAfterALongerOne)
{
    readTableText (countingTable ());
    // The second load must clear what the first left: entry 3 held 10 and has to be 0 now.
    readTableText ("10]20]30]");
    EXPECT_EQ (gRandomTable[0], 10);
    EXPECT_EQ (gRandomTable[1], 20);
    EXPECT_EQ (gRandomTable[2], 30);
    for (int i = 3; i < RANDOM_TABLE_SIZE; i++)
        ASSERT_EQ (gRandomTable[i], 0) << i;
    EXPECT_EQ (takeRandomA (), 20);
    EXPECT_EQ (takeRandomA (), 30);
    EXPECT_EQ (takeRandomA (), 0);
    EXPECT_EQ (takeRandomA (), 0);
}

TEST (RandomTable, entriesReadLikeAtolUpToEachBracket)
{
    struct Case
    {
        const char *text;
        int32_t first;
        int32_t second;
    };
    const Case cases[] = {
        {"-17]4]", -17, 4},
        {"  \n\t 25]\r\n  -3]", 25, -3},
        {"+7]8]", 7, 8},
        {"- 7]8]", 0, 8},           // a blank after the sign ends the number
        {"12abc]x9]", 12, 0},       // conversion stops at the first other character
        {"7 8]9]", 7, 9},
        {"]]", 0, 0},
        {"5]6", 5, 6},              // the entry after the last bracket takes what follows
        {"5]  \n", 5, 0},
        {"5]", 5, 0},
        {"", 0, 0},
        {"--4]1]", 0, 1},
        {"2147483647]-2147483648]", INT32_MAX, INT32_MIN},
    };
    for (const Case &c : cases)
    {
        readTableText (c.text);
        EXPECT_EQ (gRandomTable[0], c.first) << '"' << c.text << '"';
        EXPECT_EQ (gRandomTable[1], c.second) << '"' << c.text << '"';
        EXPECT_EQ (gRandomTable[2], 0) << '"' << c.text << '"';
    }
}

TEST (RandomTable, hugeAndOverlongNumbersSaturateInsteadOfOverflowing)
{
    // Lengths chosen to overrun a fixed number buffer. The entries behind them show that the
    // reader still keeps in step with the brackets, and the padded 13 shows that the value, not
    // the digit count, decides saturation.
    std::string manyDigits (5000, '9');
    std::string manyBlanks (100000, ' ');
    std::string text = "2147483648]-2147483649]99999999999999999999999]-" + manyDigits + "]" +
                       manyBlanks + "42]" + "000000000000000000000000000000000000000000013]" + "11]";
    readTableText (text);
    EXPECT_EQ (gRandomTable[0], INT32_MAX);
    EXPECT_EQ (gRandomTable[1], INT32_MIN);
    EXPECT_EQ (gRandomTable[2], INT32_MAX);
    EXPECT_EQ (gRandomTable[3], INT32_MIN);
    EXPECT_EQ (gRandomTable[4], 42);
    EXPECT_EQ (gRandomTable[5], 13);
    EXPECT_EQ (gRandomTable[6], 11);
}

TEST (RandomTable, valuesPastTheLastEntryAreNotRead)
{
    // If the surplus entries wrapped round, entry 0 would hold 777 rather than 1.
    std::string text = countingTable () + "777]888]";
    readTableText (text);
    EXPECT_EQ (gRandomTable[RANDOM_TABLE_SIZE - 1], (RANDOM_TABLE_SIZE - 1) * 3 + 1);
    EXPECT_EQ (gRandomTable[0], 1);
}

TEST (RandomTable, twoLoadsGiveTheSameSequences)
{
    const std::string text = countingTable ();
    std::vector<int32_t> first, second;
    for (std::vector<int32_t> *run : {&first, &second})
    {
        readTableText (text);
        // 7000 takes exceed the 6400 entries, so the comparison covers the wrap of the cursors
        // too.
        for (int i = 0; i < 7000; i++)
        {
            run->push_back (takeRandomA ());
            run->push_back (takeRandomB ());
            run->push_back (takeRandomC ());
        }
    }
    EXPECT_EQ (first, second);
}

// A level script may put cursor C anywhere; the next take stays in the table.
TEST (RandomTable, cursorSetOutsideTheTableWrapsIntoIt)
{
    readTableText (countingTable ());
    struct Case
    {
        int cursor;
        int next;
    };
    // next is (cursor + 1) modulo 6400, kept non-negative: 10000001 - 1562 * 6400 = 3201, and -5 +
    // 1 = -4 becomes 6396. For INT_MAX the sum no longer fits an int; 2147483648 modulo 6400 is
    // 2048.
    const Case cases[] = {
        {10000000, 3201}, {-5, 6396}, {-1, 0}, {6400, 1}, {6399, 0},
        {INT_MAX, 2048}, {INT_MIN, 4353}, {-6400, 1},
    };
    for (const Case &c : cases)
    {
        gRandCursorC = c.cursor;
        EXPECT_EQ (takeRandomC (), c.next * 3 + 1) << c.cursor;
        EXPECT_EQ (gRandCursorC, c.next) << c.cursor;
    }
}

}
