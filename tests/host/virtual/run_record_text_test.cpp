// A run's record as text and as the page's address: what is written reads back the same, and
// a record that is wrong in any way is refused with one line that says how.
#include "host/virtual/run_record_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/clock.h"

namespace {

// A record with everything a record can hold, as the program writes it.
const std::string Good =
    "quimbarone-record 1 1.0.0\n"
    "render 1\n"
    "seed 5\n"
    "arguments s\n"
    "key 0:59@300\n"
    "key 27@700\n"
    "move 21000000@5012\n"
    "end 0@879\n";

// Holds values at the edges of what the formats take: the largest 64-bit seed, two keys on one
// tick, a key of two codes, and the longest move allowed. The initialisers put the tick or look
// first, while the text writes it last, after the "@".
RunRecord Sample() {
  RunRecord record;
  record.seed = 18446744073709551615u;
  // Characters that would break one of the forms unless escaped: "%" starts an escape, "&" and "="
  // part an address's items, a bare "+" reads back as a space, and the newline would end the
  // text's line.
  record.arguments = "s 100% a&b=c+d #e \xc3\xa9\t\n";
  record.keys = {{0, {32}}, {12, {0, 59}}, {12, {13}}, {700, {27}}};
  record.moves = {{3, 14'269'000}, {4, 86'400'000'000'000}, {90'000, 21'000'000}};
  record.lastTick = 3074;
  record.status = 143;
  return record;
}

// Good with line number `line` (from 1) replaced by what, or removed when what is empty.
std::string WithLine(int line, const std::string& what) {
  std::string text;
  int number = 1;
  for (std::size_t at = 0; at < Good.size(); ++number) {
    // Good must end with a newline: without one, find would give npos, end would wrap to 0 and the
    // loop would start over without end.
    std::size_t end = Good.find('\n', at) + 1;
    text += number == line ? what : Good.substr(at, end - at);
    at = end;
  }
  return text;
}

// A fault is one short line.
void ExpectOneLine(const std::optional<std::string>& fault, const std::string& shown) {
  // A failed ASSERT leaves only this helper, not the test that called it, so the callers test the
  // optional again before they read it.
  ASSERT_TRUE(fault) << shown;
  EXPECT_EQ(fault->find_first_of("\n\r"), std::string::npos) << shown << ": " << *fault;
  // The limit also holds for faults that quote the input, such as the unknown kind of 5000
  // letters, so a long quotation has to be cut.
  EXPECT_LT(fault->size(), 160u) << shown << ": " << *fault;
}

TEST(RunRecordText, WhatIsWrittenReadsBackTheSameInBothForms) {
  const RunRecord sample = Sample();
  // The empty RunRecord checks that a run without keys, moves or arguments survives both forms as
  // well.
  for (const RunRecord& record : {sample, RunRecord{}}) {
    RunRecord text, query;
    std::string written = RecordText(record, "9.8.7");
    // The message is evaluated only when the assertion fails, so the second read has a fault to
    // dereference.
    ASSERT_FALSE(ReadRecordText(written, text)) << written << *ReadRecordText(written, text);
    EXPECT_EQ(text, record);
    // The version is handed to the writer and is not part of the record, so the same one must be
    // passed to get the same text.
    EXPECT_EQ(RecordText(text, "9.8.7"), written);
    std::string address = RecordQuery(record);
    ASSERT_FALSE(ReadRecordQuery(address, query)) << address;
    EXPECT_EQ(query, record);
  }
  // What a viewer's editor may make of it: CR LF line ends; an address's "+" for a space.
  RunRecord read;
  std::string crlf;
  for (char c : Good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ASSERT_FALSE(ReadRecordText(crlf, read));
  EXPECT_EQ(RecordText(read, "1.0.0"), Good);
  // The doubled "&" makes an empty item, which is passed over rather than refused.
  ASSERT_FALSE(ReadRecordQuery("render=1&seed=5&arguments=s+t&&end=0@9", read));
  EXPECT_EQ(read.arguments, "s t");
}

TEST(RunRecordText, ABadRecordIsRefusedWithOneLineSayingWhatIsWrong) {
  const std::string tick = std::to_string(TickNanoseconds(1));
  // This text also lacks a final newline and has matter after its end, yet the size is the fault
  // expected, so the size must be judged before the lines.
  const std::string huge = Good + std::string(RecordLimit, 'x');
  // Each second string is only a part of the fault expected, often its start. Neighbouring rows
  // and Sample fix the limits from both sides: a move of 86400000000000 is read and one more is
  // refused. Keys may share a tick but not go back, while each move needs a later look than the
  // last, so the same look twice is refused.
  const std::vector<std::pair<std::string, std::string>> cases{
      // Not a record at all, or another kind of one.
      {"", "not a run record"},
      {"seed 5\nend 0@9\n", "not a run record"},
      {"quimbarone-record 2 3.0.0\nrender 9\n",
       "a record of format 2; this program reads format 1"},
      {WithLine(1, "quimbarone-record one 1.0.0\n"), "line 1: bad format \"one 1.0.0\""},
      {WithLine(2, "render 2\n"),
       "the record is of render version 2; this program renders version 1"},
      {WithLine(2, "render x\n"), "line 2: bad render version \"x\""},
      // Cut short: no end, the last line cut, nothing after the first.
      {WithLine(8, ""), "no end: the record is cut short"},
      {Good.substr(0, Good.size() - 1), "the last line is cut short"},
      {Good.substr(0, Good.size() - 4), "the last line is cut short"},
      {"quimbarone-record 1 1.0.0\n", "empty"},
      {huge, "larger than 1048576 bytes"},
      // Binary: a NUL, a byte past ASCII, a tab, a CR that ends no line.
      {WithLine(3, std::string("seed 5\0\n", 8)), "bytes that are not text"},
      {WithLine(3, "seed 5\xff\n"), "bytes that are not text"},
      {WithLine(3, "seed\t5\n"), "bytes that are not text"},
      {WithLine(3, "seed 5\rzz\n"), "bytes that are not text"},
      {WithLine(3, "seed 5\r\r\n"), "bytes that are not text"},
      // Malformed lines.
      {WithLine(3, "seed\n"), "line 3: bad seed \"\""},
      {WithLine(3, "seed 5 6\n"), "line 3: bad seed \"5 6\""},
      {WithLine(3, "seed -1\n"), "line 3: bad seed"},
      {WithLine(3, "seed 18446744073709551616\n"), "line 3: bad seed"},
      {WithLine(3, "\n"), "line 3: unknown kind \"\""},
      {WithLine(4, "arguments s%4\n"), "line 4: bad escape in the arguments"},
      {WithLine(4, "arguments s%zz\n"), "line 4: bad escape in the arguments"},
      {WithLine(4, "arguments " + std::string(4097, 'a') + "\n"), "line 4: arguments longer"},
      {WithLine(5, "key 27\n"), "line 5: bad key \"27\" (CODE@TICK)"},
      {WithLine(5, "key 256@300\n"), "line 5: bad key"},
      {WithLine(5, "key 27@-3\n"), "line 5: bad key"},
      {WithLine(5, "key 0:1:2@300\n"), "line 5: bad key"},
      {WithLine(7, "move 21000000\n"), "line 7: bad move"},
      {WithLine(7, "move 86400000000001@5012\n"), "line 7: bad move"},
      {WithLine(8, "end 0\n"), "line 8: bad end \"0\" (STATUS@TICK)"},
      {WithLine(8, "end 256@879\n"), "line 8: bad end"},
      {WithLine(8, "end 0@9223372036854775808\n"), "line 8: bad end"},
      {WithLine(8, "end 0@9223372036854775807\n"),
       "line 8: an end at tick 9223372036854775807, past"},
      // Out of order, past the end.
      {WithLine(2, "seed 5\n"), "line 2: the render version must come first"},
      {WithLine(6, "key 27@200\n"), "line 6: key at tick 200 after one at tick 300"},
      {WithLine(8, "end 0@600\n"), "a key at tick 700, past the run's end at 600"},
      {WithLine(7, "move 21000000@5012\nmove 21000000@5012\n"),
       "line 8: move at look 5012 after one at look 5012"},
      {WithLine(7, "move 21000000@5012\nmove 21000000@17\n"),
       "line 8: move at look 17 after one at look 5012"},
      {WithLine(7, "move " + tick + "@5012\n"), "line 7: bad move \"" + tick + "@5012\""},
      // Unknown kinds are refused, not skipped.
      {WithLine(7, "pause 5@5012\n"), "line 7: unknown kind \"pause\""},
      {WithLine(7, "Key 27@800\n"), "line 7: unknown kind \"Key\""},
      {WithLine(7, std::string(5000, 'k') + "\n"), "line 7: unknown kind \"kkkk"},
      // Twice what there is one of; anything after the end.
      {WithLine(3, "seed 5\nseed 6\n"), "line 4: a second seed"},
      {WithLine(3, "render 1\n"), "line 3: a second render version"},
      {WithLine(4, "arguments s\narguments t\n"), "line 5: second arguments"},
      {Good + "end 0@879\n", "line 9: \"end\" after the end"},
      {Good + "key 27@900\n", "line 9: \"key\" after the end"},
      {Good + "\n", "line 9: \"\" after the end"},
      {WithLine(3, ""), "no seed"},
  };
  for (const auto& [text, fault] : cases) {
    // Cut to 200 characters because one case is over a megabyte; PrintToString makes the NUL and
    // other odd bytes readable.
    std::string shown = testing::PrintToString(text.substr(0, 200));
    // Filled beforehand so that a partial read shows. Many cases fail only after the seed and keys
    // were parsed, and the reader must still leave the caller's record untouched.
    RunRecord record = Sample();
    std::optional<std::string> read = ReadRecordText(text, record);
    ExpectOneLine(read, shown);
    if (!read) continue;
    EXPECT_NE(read->find(fault), std::string::npos) << shown << ": " << *read;
    EXPECT_EQ(record, Sample()) << shown << ": a refused record is not read";
  }
}

TEST(RunRecordText, ABadAddressIsRefusedWithOneLineSayingWhatIsWrong) {
  const std::string good = "render=1&seed=5&key=27@700&move=21000000@5012&end=0@879";
  // Places are counted in items from 1, not in lines. Bytes that are not printable come back as
  // "?" in the quotation: "%0A5" is decoded to a newline and a 5, and shown as "?5", which keeps
  // the fault on one line.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", "empty"},
      {"seed=5&end=0@9", "item 1: the render version must come first"},
      {"render=2&seed=5&end=0@9", "render version 2; this program renders version 1"},
      {"render=1&seed=5", "no end"},
      {"render=1&end=0@9", "no seed"},
      {"render=1&seed=%0A5&end=0@9", "item 2: bad seed \"?5\""},
      {"render=1&seed=5&arguments=%4&end=0@9", "bad escape in \"arguments=%4\""},
      {"render=1&seed=5&seed=6&end=0@9", "item 3: a second seed"},
      {"render=1&render=1&seed=5&end=0@9", "item 2: a second render version"},
      {"render=1&seed=5&key=27@9&key=32@8&end=0@9", "item 4: key at tick 8 after one at tick 9"},
      {"render=1&seed=5&key=27@10&end=0@9", "a key at tick 10, past the run's end at 9"},
      {"render=1&seed=5&key=27%0A@1&end=0@9", "item 3: bad key \"27?@1\""},
      {"render=1&seed=5&move=21000000@7&move=21000000@7&end=0@9", "item 4: move at look 7"},
      {"render=1&seed=5&move=14268@7&end=0@9", "item 3: bad move"},
      {"render=1&seed=5&pause=1&end=0@9", "item 3: unknown kind \"pause\""},
      {"render=1&seed=5&end=0@9&key=27@9", "item 4: \"key\" after the end"},
      {"render=1&seed=5&end=0@9&end=0@9", "item 4: \"end\" after the end"},
      {"render=1&seed=5&end=%FF@9", "item 3: bad end \"?@9\""},
      {good + "&" + std::string(RecordLimit, 'x'), "larger than 1048576 bytes"},
  };
  RunRecord read;
  // Shows that the address is accepted by itself, so that in the last case the added length alone
  // is what gets it refused.
  ASSERT_FALSE(ReadRecordQuery(good, read));
  for (const auto& [query, fault] : cases) {
    std::string shown = testing::PrintToString(query.substr(0, 200));
    RunRecord record = Sample();
    std::optional<std::string> refused = ReadRecordQuery(query, record);
    ExpectOneLine(refused, shown);
    if (!refused) continue;
    EXPECT_NE(refused->find(fault), std::string::npos) << shown << ": " << *refused;
    EXPECT_EQ(record, Sample()) << shown;
  }
}

}  // namespace
