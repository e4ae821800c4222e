// Run-time services: random numbers, character and number/text conversions, text and block files
// with a pending I/O error, heap blocks, fatal run-time errors and the end of the program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// --- Random numbers ---
void SeedRandomFromClock();      // seeds from the millisecond tick count
void SeedRandom(uint32_t seed);  // a fixed seed (tests)
int RandomBelow(int n);          // uniform integer 0..n-1; 0 when n <= 0

// --- Characters and conversions ---
char UpperChar(char c);  // a..z to A..Z, everything else unchanged
std::string IntToText(int64_t value);
// Fixed-point, right-aligned in at least width characters, with the given number of decimals,
// rounded to nearest with ties to even on the exact binary value (50 -> "50.00" for width 4, 2).
std::string RealToFixed(double value, int width, int decimals);
// The 22-character scientific form of the scene file: sign place (blank or "-"), one digit, ".",
// 14 digits, "E", exponent sign and three digits; the value rounded to 15 significant digits.
std::string RealToScientific(double value);
// Reads a real from the whole text: optional leading blanks, optional sign, digits with an optional
// point and fraction, optional exponent. errorPos is 0 when the whole text was read, otherwise the
// 1-based position of the first character that is not part of the number (the value is then 0).
double TextToReal(const std::string& text, int& errorPos);

// --- I/O errors ---
// While an error is pending every file operation does nothing.
int TakeIoError();    // the pending error number (0 when none), cleared
void CheckIoError();  // stops the program with run-time error N when error N is pending

// --- Text files ---
struct TextFile {
  std::FILE* handle = nullptr;
  bool output = false;  // opened by TextRewrite (writes allowed) rather than TextReset (reads)
};
void TextRewrite(TextFile& file, const std::string& name);  // create or truncate for writing
void TextReset(TextFile& file, const std::string& name);    // open an existing file for reading
void TextWriteInt(TextFile& file, int64_t value);
void TextWriteReal(TextFile& file, double value);  // in the 22-character scientific form
void TextWriteChar(TextFile& file, char c);
void TextWriteLineEnd(TextFile& file);  // CR LF
// Blanks, tabs and line ends before a token are skipped; a token ends at a blank, a tab or a line
// end. A token that is not a number of the kind asked (letters, a fraction for an integer) leaves
// error 106 pending and reads as 0; a number that does not fit its kind (beyond int64, beyond the
// double range) or a word for a non-finite value (inf, nan) leaves error 201 pending and reads as
// 0. The end of the file reads as 0.
int64_t TextReadInt(TextFile& file);
double TextReadReal(TextFile& file);
void TextSkipLine(TextFile& file);  // discards the rest of the current line and its line end
void TextClose(TextFile& file);

// --- Block files ---
struct BlockFile {
  std::string name;
  std::FILE* handle = nullptr;
  int64_t recordSize = 1;
};
void FileBindName(BlockFile& file, const std::string& name);
void FileOpenExisting(BlockFile& file, int64_t recordSize);  // read and write access
// Read access only: a file the user may read but not write opens, and nothing can change it.
void FileOpenForReading(BlockFile& file, int64_t recordSize);
// Reads count records; reading fewer leaves error 100 pending.
void FileReadBlock(BlockFile& file, void* buffer, int64_t count);
void FileSeekRecord(BlockFile& file, int64_t record);
int64_t FileSizeRecords(BlockFile& file);
void FileClose(BlockFile& file);

// --- Heap blocks ---
void AllocBlock(void*& block, size_t size);  // run-time error 203 when the heap is exhausted
void FreeBlock(void* block);

// --- Ending ---
// Reports "Runtime error N at $address" on the console and ends the process with exit code N.
[[noreturn]] void RunError(int code);
// Ends the process with exit code 0.
[[noreturn]] void EndProgram();
