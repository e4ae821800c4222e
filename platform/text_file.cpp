// Text files: numbers written as text with CR LF line ends, read back token by token.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/runtime.h"
#include "platform/runtime_detail.h"

using namespace runtime_detail;

namespace {

// The longest token taken as a number: far beyond any number this system writes (22 characters),
// so a longer token is refused rather than buffered without limit.
constexpr size_t kMaxToken = 1024;

bool IsSeparator(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void Open(TextFile& file, const std::string& name, bool output) {
  if (IoErrorPending()) return;
  if (file.handle != nullptr) TextClose(file);
  file.handle = std::fopen(name.c_str(), output ? "wb" : "rb");
  file.output = output;
  if (file.handle == nullptr) {
    SetIoError(OpenErrorFromErrno(errno, name.c_str()));
    return;
  }
  // A folder opens for reading here but is no text file: refused as the open of one would be.
  struct stat info {};
  if (fstat(fileno(file.handle), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file.handle);
    file.handle = nullptr;
    SetIoError(kAccessDenied);
  }
}

// Whether an operation of the kind may run now; records why not when no error is pending yet.
bool Usable(const TextFile& file, bool forOutput) {
  if (!FileUsable(file.handle)) return false;
  if (file.output != forOutput) {
    SetIoError(forOutput ? kNotOpenForOutput : kNotOpenForInput);
    return false;
  }
  return true;
}

void Write(TextFile& file, const std::string& text) {
  if (!Usable(file, true)) return;
  if (std::fwrite(text.data(), 1, text.size(), file.handle) != text.size()) SetIoError(kWriteError);
}

// Reads the next token into buffer (zero-terminated): separators before it are skipped, the one
// after it is left in the file, so a following TextSkipLine still sees the line end. Returns the
// token's length (0 at the end of the file), or kMaxToken + 1 for a token too long to keep.
size_t ReadToken(TextFile& file, char (&buffer)[kMaxToken + 1]) {
  std::FILE* f = file.handle;
  int c = std::getc(f);
  while (IsSeparator(c)) c = std::getc(f);
  size_t length = 0;
  bool tooLong = false;
  while (c != EOF && !IsSeparator(c)) {
    if (length < kMaxToken) {
      buffer[length++] = static_cast<char>(c);
    } else {
      tooLong = true;
    }
    c = std::getc(f);
  }
  if (c != EOF) std::ungetc(c, f);
  if (std::ferror(f)) SetIoError(kReadError);
  buffer[length] = '\0';
  return tooLong ? kMaxToken + 1 : length;
}

}  // namespace

void TextRewrite(TextFile& file, const std::string& name) { Open(file, name, true); }
void TextReset(TextFile& file, const std::string& name) { Open(file, name, false); }

void TextWriteInt(TextFile& file, int64_t value) { Write(file, IntToText(value)); }
void TextWriteReal(TextFile& file, double value) { Write(file, RealToScientific(value)); }
void TextWriteChar(TextFile& file, char c) { Write(file, std::string(1, c)); }
void TextWriteLineEnd(TextFile& file) { Write(file, "\r\n"); }

namespace {

// Reads one token as a number of the kind parse accepts: 106 pending for a token that is not such a
// number, 201 for one out of the kind's range; either reads as 0, as does the end of the file.
template <class T>
T ReadNumber(TextFile& file, size_t (*parse)(const char*, size_t, T&)) {
  if (!Usable(file, false)) return 0;
  char token[kMaxToken + 1];
  const size_t length = ReadToken(file, token);
  if (length == 0 || IoErrorPending()) return 0;
  T value = 0;
  const size_t parsed = length > kMaxToken ? 0 : parse(token, length, value);
  if (parsed != kNumberOk) {
    SetIoError(parsed == kNumberOutOfRange ? kRangeError : kBadNumber);
    return 0;
  }
  return value;
}

}  // namespace

int64_t TextReadInt(TextFile& file) { return ReadNumber<int64_t>(file, ParseInteger); }
double TextReadReal(TextFile& file) { return ReadNumber<double>(file, ParseReal); }

// A line ends at CR LF, a lone CR or a lone LF.
void TextSkipLine(TextFile& file) {
  if (!Usable(file, false)) return;
  std::FILE* f = file.handle;
  int c = std::getc(f);
  while (c != EOF && c != '\r' && c != '\n') c = std::getc(f);
  if (c == '\r') {
    c = std::getc(f);
    if (c != '\n' && c != EOF) std::ungetc(c, f);
  }
  if (std::ferror(f)) SetIoError(kReadError);
}

// The handle is always released, even while an error is pending, so a failed load does not keep
// its file open for the rest of the run; the pending error itself stays.
void TextClose(TextFile& file) {
  if (file.handle == nullptr) {
    SetIoError(kFileNotOpen);  // no effect while another error is pending
    return;
  }
  const bool failed = std::fclose(file.handle) != 0;
  file.handle = nullptr;
  if (failed && file.output) SetIoError(kWriteError);
}
