// Text and block files and the pending I/O error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "platform/runtime.h"

namespace {

// Each test gets its own file in the temp folder, named by suite, test and process id. The pending
// I/O error is shared by every runtime call. SetUp and TearDown both take it, so an error left by
// one test cannot block the next; TearDown also deletes the file.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeIoError();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = ::testing::TempDir() + "rt_" + info->test_suite_name() + "_" + info->name() + "_" +
            std::to_string(getpid());
  }
  void TearDown() override {
    TakeIoError();
    std::remove(path_.c_str());
  }
  // WriteRaw and ReadRaw go around the runtime in binary mode, so the bytes placed and checked are
  // exactly those given, CR LF included.
  void WriteRaw(const std::string& bytes) const { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string ReadRaw() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  TextFile OpenText(const std::string& bytes) const {
    WriteRaw(bytes);
    TextFile f;
    TextReset(f, path_);
    return f;
  }
  std::string path_;
};

using TextFileTest = FileTest;
using BlockFileTest = FileTest;

// Integers are written bare, reals in the 22-character scientific form, and every line ends in CR
// LF. Reading back, an integer read at the end of the file gives 0 and leaves no error.
TEST_F(TextFileTest, WritesTheSceneFormAndReadsItBack) {
  TextFile out;
  TextRewrite(out, path_);
  TextWriteInt(out, 1);
  TextWriteLineEnd(out);
  TextWriteInt(out, 0);
  TextWriteChar(out, ' ');
  TextWriteInt(out, -1);
  for (double v : {100.0, 1e-5, -2.5, 1.0 / 3.0}) {
    TextWriteChar(out, ' ');
    TextWriteReal(out, v);
  }
  TextWriteLineEnd(out);
  TextWriteInt(out, 0);
  TextWriteLineEnd(out);
  TextClose(out);
  ASSERT_EQ(TakeIoError(), 0);
  // The double blank before each positive real is the written separator followed by the real's own
  // blank sign place.
  EXPECT_EQ(ReadRaw(),
            "1\r\n0 -1  1.00000000000000E+002  1.00000000000000E-005 -2.50000000000000E+000 "
            " 3.33333333333333E-001\r\n0\r\n");

  TextFile in;
  TextReset(in, path_);
  EXPECT_EQ(TextReadInt(in), 1);
  TextSkipLine(in);
  EXPECT_EQ(TextReadInt(in), 0);
  EXPECT_EQ(TextReadInt(in), -1);
  EXPECT_EQ(TextReadReal(in), 100.0);
  EXPECT_EQ(TextReadReal(in), 1e-5);
  EXPECT_EQ(TextReadReal(in), -2.5);
  EXPECT_NEAR(TextReadReal(in), 1.0 / 3.0, 1e-15);
  TextSkipLine(in);
  EXPECT_EQ(TextReadInt(in), 0);
  TextSkipLine(in);
  EXPECT_EQ(TextReadInt(in), 0);  // end of file
  TextClose(in);
  EXPECT_EQ(TakeIoError(), 0);
}

// Blanks, tabs, a lone CR, a lone LF and CR LF all separate numbers alike. A last line without a
// line end reads normally, and reading past the end gives 0.
TEST_F(TextFileTest, AnySpacingOfTheSameNumbersReadsAlike) {
  const char* layouts[] = {
      "1 2.5 -3\r\n",
      "1\t\t2.5   -3",
      "1\n2.5\n-3\n",
      "  1\r\n\r\n2.5\r-3",
      "\t1 \t 2.50000000000000E+000\r\n\r\n  -3  ",
  };
  for (const char* layout : layouts) {
    TextFile f = OpenText(layout);
    EXPECT_EQ(TextReadInt(f), 1) << layout;
    EXPECT_EQ(TextReadReal(f), 2.5) << layout;
    EXPECT_EQ(TextReadInt(f), -3) << layout;
    EXPECT_EQ(TextReadInt(f), 0) << layout;
    TextClose(f);
    EXPECT_EQ(TakeIoError(), 0) << layout;
  }
}

TEST_F(TextFileTest, SkipLineDiscardsThroughEachKindOfLineEnd) {
  // A token that ends right at its line end leaves the line end for the skip: "3\r\n4" gives 4
  // next.
  TextFile f = OpenText("1 junk\n2 more junk\r3\r\n4\r\n\r\n5");
  for (int expected : {1, 2, 3, 4}) {
    EXPECT_EQ(TextReadInt(f), expected);
    TextSkipLine(f);
  }
  TextSkipLine(f);  // the empty line
  EXPECT_EQ(TextReadInt(f), 5);
  TextSkipLine(f);  // at the end of the file: nothing to skip
  EXPECT_EQ(TextReadInt(f), 0);
  TextClose(f);
  EXPECT_EQ(TakeIoError(), 0);
}

TEST_F(TextFileTest, IntegerLimitsReadExactly) {
  TextFile f = OpenText("-9223372036854775808 9223372036854775807 +12");
  EXPECT_EQ(TextReadInt(f), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(TextReadInt(f), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(TextReadInt(f), 12);
  TextClose(f);
  EXPECT_EQ(TakeIoError(), 0);
}

// A failed read returns 0 and sets the pending error; TakeIoError returns the number and clears
// it. The failing read consumes the bad token, since the next read after the take gives 7, not the
// token again.
TEST_F(TextFileTest, ABadTokenReadsZeroAndPoisonsLaterReadsUntilTaken) {
  const std::string huge(5000, '7');
  struct Case {
    std::string token;
    bool asInt;
    int error;  // 106 not a number of the kind, 201 a number out of range or a non-finite word
  };
  const Case cases[] = {
      {"1.5", true, 106},   {"abc", true, 106},
      {"12abc", true, 106}, {"9223372036854775808", true, 201},
      {"-", true, 106},     {huge, true, 106},
      {"abc", false, 106},  {"1e400", false, 201},
      {"inf", false, 201},  {"-Infinity", false, 201},
      {"nan", false, 201},  {"NaN", true, 201},
      {"1,5", false, 106},  {"0." + huge, false, 106},
  };
  for (const Case& c : cases) {
    TextFile f = OpenText(c.token + " 7\r\n8 2.5");
    EXPECT_EQ(c.asInt ? double(TextReadInt(f)) : TextReadReal(f), 0.0) << c.token;
    EXPECT_EQ(TextReadInt(f), 0) << c.token;  // the 7 is not read while the error is pending
    EXPECT_EQ(TextReadReal(f), 0.0) << c.token;
    EXPECT_EQ(TakeIoError(), c.error) << c.token;
    EXPECT_EQ(TextReadInt(f), 7) << c.token;  // reading goes on after the error is taken
    TextClose(f);
    EXPECT_EQ(TakeIoError(), 0) << c.token;
  }
}

// TextClose releases the handle even while 106 is pending, and the close leaves that error in
// place for TakeIoError.
TEST_F(TextFileTest, CloseReleasesTheFileEvenWhileAnErrorIsPending) {
  TextFile f = OpenText("x");
  TextReadInt(f);
  TextClose(f);
  EXPECT_EQ(f.handle, nullptr);
  EXPECT_EQ(TakeIoError(), 106);
}

// The codes are 2 for a missing file, 3 for a missing folder and 5 for a name that is a folder.
// The writes after the failed TextRewrite do nothing while 3 is pending, so 3 is what is taken.
TEST_F(TextFileTest, FailedOpensSetTheErrorAndLaterOperationsDoNothing) {
  TextFile f;
  TextReset(f, path_ + "_missing");
  EXPECT_EQ(TextReadInt(f), 0);
  EXPECT_EQ(TakeIoError(), 2);

  TextReset(f, path_ + "_no_folder/scene.txt");
  EXPECT_EQ(TakeIoError(), 3);

  TextReset(f, ::testing::TempDir());  // a folder is no text file
  EXPECT_EQ(f.handle, nullptr);
  EXPECT_EQ(TakeIoError(), 5);

  TextRewrite(f, path_ + "_no_folder/scene.txt");
  TextWriteInt(f, 5);
  TextWriteLineEnd(f);
  EXPECT_EQ(TakeIoError(), 3);

  // While an error is pending an open does nothing at all: the file is not even created.
  WriteRaw("old");
  // This sets 2, so the TextRewrite that follows is skipped; the file keeps "old" and 2 is the
  // error taken.
  TextReset(f, path_ + "_missing");
  TextRewrite(f, path_);
  EXPECT_EQ(f.handle, nullptr);
  EXPECT_EQ(ReadRaw(), "old");
  EXPECT_EQ(TakeIoError(), 2);
}

// 103 is any operation on a file never opened, close included. 104 is a read from a file opened by
// TextRewrite. 105 is a write to a file opened by TextReset, and it leaves the content untouched.
TEST_F(TextFileTest, OperationsOnTheWrongKindOfFileAreErrors) {
  TextFile closed;
  EXPECT_EQ(TextReadReal(closed), 0.0);
  EXPECT_EQ(TakeIoError(), 103);
  TextWriteInt(closed, 1);
  EXPECT_EQ(TakeIoError(), 103);
  TextClose(closed);
  EXPECT_EQ(TakeIoError(), 103);

  TextFile out;
  TextRewrite(out, path_);
  EXPECT_EQ(TextReadInt(out), 0);
  EXPECT_EQ(TakeIoError(), 104);
  TextClose(out);

  TextFile in = OpenText("1");
  TextWriteInt(in, 2);
  EXPECT_EQ(TakeIoError(), 105);
  TextClose(in);
  EXPECT_EQ(ReadRaw(), "1");
}

TEST_F(TextFileTest, RewriteReplacesAnExistingFile) {
  WriteRaw("a much longer old content\r\n");
  TextFile f;
  TextRewrite(f, path_);
  TextWriteInt(f, 0);
  TextWriteLineEnd(f);
  TextClose(f);
  EXPECT_EQ(TakeIoError(), 0);
  EXPECT_EQ(ReadRaw(), "0\r\n");
}

// Sizes, seeks and reads count in records of the size given to FileOpenExisting. With 10 bytes and
// records of 4, the size is 2 and 2 bytes are left over. Seeking to record 1 starts the next read
// at byte 4.
TEST_F(BlockFileTest, ReadsSeeksAndSizesInRecords) {
  std::string bytes;
  for (int i = 0; i < 10; ++i) bytes += static_cast<char>(i);
  WriteRaw(bytes);
  BlockFile f;
  FileBindName(f, path_);
  FileOpenExisting(f, 1);
  ASSERT_EQ(TakeIoError(), 0);
  EXPECT_EQ(FileSizeRecords(f), 10);
  std::array<uint8_t, 4> buf{};
  FileReadBlock(f, buf.data(), 4);
  EXPECT_EQ(buf, (std::array<uint8_t, 4>{0, 1, 2, 3}));
  FileSeekRecord(f, 8);
  FileReadBlock(f, buf.data(), 2);
  EXPECT_EQ(buf[0], 8);
  EXPECT_EQ(buf[1], 9);
  EXPECT_EQ(TakeIoError(), 0);

  FileOpenExisting(f, 4);            // opening again starts over with the new record size
  EXPECT_EQ(FileSizeRecords(f), 2);  // whole records only
  FileSeekRecord(f, 1);
  FileReadBlock(f, buf.data(), 1);
  EXPECT_EQ(buf, (std::array<uint8_t, 4>{4, 5, 6, 7}));
  FileClose(f);
  EXPECT_EQ(TakeIoError(), 0);
}

// Reading 54 one-byte records from 20 bytes sets 100 yet delivers all 20. Once 100 is taken the
// size is 20. A seek to -1 sets 100 again, and the second close finds the file closed and sets
// 103.
TEST_F(BlockFileTest, AShortReadLeavesError100AndLaterOperationsDoNothing) {
  WriteRaw(std::string(20, 'x'));
  BlockFile f;
  FileBindName(f, path_);
  FileOpenExisting(f, 1);
  std::array<uint8_t, 54> header{};
  FileReadBlock(f, header.data(), 54);
  EXPECT_EQ(header[19], 'x');        // what was there is still delivered
  EXPECT_EQ(FileSizeRecords(f), 0);  // nothing happens while 100 is pending
  EXPECT_EQ(TakeIoError(), 100);
  EXPECT_EQ(FileSizeRecords(f), 20);
  FileSeekRecord(f, -1);
  EXPECT_EQ(TakeIoError(), 100);
  FileClose(f);
  FileClose(f);
  EXPECT_EQ(TakeIoError(), 103);
}

// The failed open leaves no handle, so the read that follows reports 103 rather than reading.
TEST_F(BlockFileTest, MissingFileIsError2) {
  BlockFile f;
  FileBindName(f, path_ + "_missing");
  FileOpenExisting(f, 1);
  EXPECT_EQ(f.handle, nullptr);
  EXPECT_EQ(TakeIoError(), 2);
  FileReadBlock(f, nullptr, 1);
  EXPECT_EQ(TakeIoError(), 103);
}

// EXPECT_EXIT runs the block in a child process, so the exit ends only that child. The TakeIoError
// inside clears the 2 from the failed open so that the read sets 103. CheckIoError then reports
// 103 in its message and its exit code.
TEST_F(BlockFileTest, CheckIoErrorStopsWithThePendingNumber) {
  CheckIoError();  // nothing pending: returns
  EXPECT_EXIT(
      {
        BlockFile f;
        FileBindName(f, path_ + "_missing");
        FileOpenExisting(f, 1);
        TakeIoError();
        FileReadBlock(f, nullptr, 1);
        CheckIoError();
      },
      ::testing::ExitedWithCode(103), "^Runtime error 103 at \\$[0-9A-F]{16}\n$");
}

}  // namespace
