/*
 * Finishes an error message with a full stop when needed.
 */
#include "operation/error_report.h"

namespace tolva {

std::string ErrorReportText(const std::string& message) {
  // The unsigned cast puts UTF-8 bytes above '.', while a message ending in ')' stays unchanged.
  if (message.empty() || static_cast<unsigned char>(message.back()) <= '.') return message;
  return message + ".";
}

}  // namespace tolva
