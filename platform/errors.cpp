/*
 * Builds the translated texts of the error classes: an IoError's message comes from its code, with
 * a generic numbered text for any code without one, and a ConversionError quotes its text with
 * control bytes escaped.
 */
#include "platform/errors.h"

#include "text/translation.h"

namespace tolva::platform {

FileOpenError::FileOpenError(const std::string& path)
    : Error(Format(Tr("ファイル %s は開けません"), {path})) {}

std::string PrintableText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string printable;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x00 to 0x1F and 0x7F become \x and two lowercase hex digits, so a tab (0x09) gives
    // \x09; bytes from 0x80 pass unchanged, which keeps UTF-8 readable.
    if (byte < 0x20 || byte == 0x7F) {
      printable += "\\x";
      printable += kHex[byte >> 4];
      printable += kHex[byte & 0x0F];
    } else {
      printable += c;
    }
  }
  return printable;
}

ConversionError::ConversionError(std::string_view text)
    : Error(Format(Tr("'%s' は整数ではありません"), {PrintableText(text)})) {}

IoError::IoError(int code) : Error(IoErrorMessage(code)), code_(code) {}

IoError::IoError(int code, const std::string& message) : Error(message), code_(code) {}

namespace {
std::string GenericIoMessage(int code) {
  return Format(Tr("I/O エラー (%d)"), {std::to_string(code)});
}
}  // namespace

std::string IoErrorMessage(int code) {
  switch (code) {
    case kIoFileNotFound:
      return Tr("ファイルが見つかりません");
    case kIoPathNotFound:
      return Tr("不正なファイル名です");
    case kIoTooManyOpenFiles:
      return Tr("オープンしたファイルが多すぎます");
    case kIoAccessDenied:
      return Tr("ファイルへのアクセスが拒否されました");
    case kIoReadPastEnd:
      return Tr("ファイルの末尾以降を読み込みました");
    case kIoDiskFull:
      return Tr("ディスクがいっぱいです");
    case kIoInvalidNumber:
      return Tr("入力値が数値ではありません");
    default:
      return GenericIoMessage(code);
  }
}

// Unlike IoError(code), no message is looked up, so a system code equal to one of the program's
// codes, such as 100, still reads as generic.
IoError UnmappedIoError(int code) { return IoError(code, GenericIoMessage(code)); }

}  // namespace tolva::platform
