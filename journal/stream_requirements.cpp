/*
 * Refuses, by throwing Error with a translated reason, a stream whose headers the journaled
 * operations should not rewrite. The checks run in a fixed order, so the reason given is the first
 * that applies.
 */
#include "journal/stream_requirements.h"

#include <algorithm>
#include <string>

#include "platform/errors.h"
#include "text/translation.h"

namespace tolva {

namespace {

using platform::Error;

std::string Count(uint64_t value) { return std::to_string(value); }

}  // namespace

void RequireWholeStream(const StreamReport& report, const StreamLayout& layout) {
  // Positions read from a container's own bytes are not the video's: it must be taken apart.
  if ((report.container == Container::kProgram || report.container == Container::kTransport) &&
      !layout.container) {
    throw Error(Tr("このコンテナからは映像ストリームを取り出せませんでした"));
  }
  if (report.anomalies.continuity_breaks > 0 || report.anomalies.sync_losses > 0) {
    // Whichever of the two first positions is known and earlier; UINT64_MAX fills in for a missing
    // one, so a break at 5000 and no sync loss gives 5000.
    const uint64_t at = std::min(report.anomalies.first_continuity_break.value_or(UINT64_MAX),
                                 report.anomalies.first_sync_loss.value_or(UINT64_MAX));
    throw Error(Format(Tr("映像ストリームは位置 %d で途切れています (失われたパケットか同期の"
                          "乱れ)。途切れた映像は変更できません"),
                       {Count(at)}));
  }
  if (report.anomalies.cut_at_end) {
    throw Error(Format(Tr("位置 %d のパケットはファイルの終わりで切れています。切れたファイルの"
                          "映像は変更できません"),
                       {Count(*report.anomalies.cut_at_end)}));
  }
  // DeclaredRate relies on this check for its first_header.
  if (!report.first_header) throw Error(Tr("シーケンスヘッダが見つかりません"));
  if (layout.cut_structures > 0) {
    throw Error(Format(Tr("途中で途切れたヘッダや拡張 (ファイルの終わりか次の開始コードで切れたも"
                          "の) が %d 個あります。ファイルが壊れていないか確かめてください"),
                       {Count(layout.cut_structures)}));
  }
}

}  // namespace tolva
