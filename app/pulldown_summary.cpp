#include "app/pulldown_summary.h"

#include <functional>

#include "analysis/field_cadence.h"
#include "analysis/frame_rate_table.h"
#include "analysis/rate_fraction.h"
#include "analysis/time_code_counting.h"
#include "journal/operation_words.h"
#include "journal/pulldown_plan.h"
#include "platform/errors.h"
#include "text/translation.h"

namespace tolva::app {

namespace {

constexpr int kNtscCode = 4;  // the rate pulldown is most often applied to: 29.97

// Plans the operation without writing anything: available when the planner takes the file
// and, unless its options may still change something, finds something to change.
OperationChoice Try(const std::function<OperationPlan()>& plan, bool options_may_change = false) {
  try {
    const OperationPlan planned = plan();
    if (planned.changes.empty() && !options_may_change) return {false, planned.nothing_text};
    return {true, ""};
  } catch (const platform::Error& e) {
    return {false, e.what()};
  }
}

}  // namespace

PulldownSummary SummarisePulldown(const StreamReport& report, const StreamLayout& layout,
                                  const std::vector<std::string>& journal) {
  PulldownSummary summary;
  if (report.first_header) {
    summary.lines.push_back(
        Format(Tr("宣言されたフレームレート: %s"), {report.first_header->rate}));
  }
  if (report.plays_at) {
    summary.lines.push_back(Format(
        Tr("再生されるフレームレート: %s (フィールドの並び %s)"),
        {RateNameNear(*report.plays_at), CadenceText(report.cadence, report.cadence_in_frames)}));
  }
  if (report.time_codes_continuous) {
    summary.lines.push_back(*report.time_codes_continuous
                                ? std::string(Tr("タイムコード: 宣言されたフレームレートで連続"))
                                : std::string(Tr("タイムコード: 連続していません")));
  }
  // What the header fields would meet elsewhere (DVD authoring); the warnings of a frame-rate
  // conversion are the main window's business, not this window's.
  for (const Warning& warning : report.field_warnings) summary.lines.push_back(warning.message);
  for (const std::string& operation : journal) {
    summary.lines.push_back(Format(Tr("取り消せる操作: %s"), {OperationWords(operation)}));
  }

  // Pulldown is offered when the file can take it to any of the rates; the reason given is the
  // one for 29.97, the rate it is most often applied to.
  const auto apply_to = [&](int code) {
    PulldownOptions options;
    options.to_code = code;
    return Try([&] { return PlanPulldown(report, layout, options); });
  };
  summary.apply = apply_to(kNtscCode);
  for (int code = kFirstRateCode; code <= kLastRateCode && !summary.apply.available; ++code) {
    if (apply_to(code).available) summary.apply = {true, ""};
  }
  summary.remove = Try([&] { return PlanPulldownRemoval(report, layout, std::nullopt, {}); });
  // Time codes already continuous may still be given another start.
  summary.time_codes = Try([&] { return PlanTimeCodeRewrite(report, layout, {}); }, true);
  // Which fields a file takes depends on the values chosen: the window plans those.
  summary.set_fields = report.first_header
                           ? OperationChoice{true, ""}
                           : OperationChoice{false, Tr("シーケンスヘッダが見つかりません")};
  return summary;
}

}  // namespace tolva::app
