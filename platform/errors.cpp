#include "platform/errors.h"

namespace tolva {

FileOpenError::FileOpenError(const std::string& path)
    : Error("ファイル " + path + " は開けません") {}

ConversionError::ConversionError(std::string_view text)
    : Error("'" + std::string(text) + "' は整数ではありません") {}

IoError::IoError(int code) : Error(IoErrorMessage(code)), code_(code) {}

IoError::IoError(int code, const std::string& message) : Error(message), code_(code) {}

namespace {
std::string GenericIoMessage(int code) { return "I/O エラー (" + std::to_string(code) + ")"; }
}  // namespace

std::string IoErrorMessage(int code) {
  switch (code) {
    case kIoFileNotFound:
      return "ファイルが見つかりません";
    case kIoPathNotFound:
      return "不正なファイル名です";
    case kIoTooManyOpenFiles:
      return "オープンしたファイルが多すぎます";
    case kIoAccessDenied:
      return "ファイルへのアクセスが拒否されました";
    case kIoReadPastEnd:
      return "ファイルの末尾以降を読み込みました";
    case kIoDiskFull:
      return "ディスクがいっぱいです";
    case kIoInvalidNumber:
      return "入力値が数値ではありません";
    default:
      return GenericIoMessage(code);
  }
}

IoError UnmappedIoError(int code) { return IoError(code, GenericIoMessage(code)); }

}  // namespace tolva
