#include "conversion/sequence_scan.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "analysis/stream_reading.h"
#include "conversion/main_window_operations.h"
#include "mpeg/pass_reader.h"
#include "mpeg/sequence_header.h"
#include "mpeg/start_code_search.h"
#include "mpeg/start_codes.h"
#include "operation/pass_progress.h"
#include "platform/exclusive_file.h"
#include "text/translation.h"

namespace tolva {

namespace {

constexpr char kGettingRateInfo[] = N_("フレームレート情報取得中");
constexpr char kTooLarge[] = N_("ファイルサイズが大きすぎて扱えません。");

class HeaderScan : public mpeg::PassVisitor {
 public:
  HeaderScan(MainWindowOperations& form, const std::string& path, StreamReading* report)
      : form_(form), report_(report) {
    result_.path = path;
  }

  ScanResult Run() {
    auto file = platform::ExclusiveFile::Open(result_.path, platform::ExclusiveFile::Access::kRead);
    result_.identity = file.Identity();
    result_.size = result_.identity.size;
    if (result_.size > kMaxFileSize) {
      form_.ShowMessage(Tr(kTooLarge));
      result_.end = ScanEnd::kTooLarge;
      return result_;
    }
    result_.target = SelectTarget(form_);
    form_.SetPanelText(0, Tr(kGettingRateInfo));
    mpeg::ReadPasses(file, {this}, GaugeProgress(form_));
    return result_;
  }

  // A window is examined only when all its bytes came from this pass's read; one that starts
  // exactly at the chunk's end is examined by this pass and the next. Windows are examined as
  // their bytes arrive, and the rest once the pass is whole.
  bool Arrived(const mpeg::Pass& part) override {
    if (report_ != nullptr) {
      report_->Begin(part);
      if (!report_->ReadsFileBytes()) report_->Arrived(part);
    }
    if (part.bytes.size() < mpeg::kLookahead) return true;
    return Search(part, part.bytes.size() - mpeg::kLookahead);
  }

  bool Visit(const mpeg::Pass& pass) override {
    if (report_ != nullptr) {
      report_->Begin(pass);
      // The report reads the video stream taken out of the container; the scan, the file.
      if (!report_->ReadsFileBytes()) report_->Visit(pass);
    }
    const bool more = Search(pass, SIZE_MAX);
    next_window_ = 0;
    analyser_begun_ = false;
    return more;
  }

 private:
  // One window that starts with the start code; false when it ends the scan.
  bool ExamineWindow(const uint8_t* window, uint64_t position) {
    if (!result_.header_found) {
      TakeAsReference(window);
    } else if (std::memcmp(window, reference_.data(), reference_.size()) != 0) {
      return true;
    }

    // The options are asked anew at every header: the user may change them between passes.
    const int first_code = result_.old_byte & 0x0F;
    if (form_.IsCheckOnly()) {
      form_.SetPanelText(1, RateName(first_code));
      form_.SetPanelText(0, "");
      form_.SetProgress(0);
      result_.end = ScanEnd::kCheckOnly;
      return false;
    }
    if (IsChoosableRate(first_code) && form_.IsRateChecked(first_code)) {
      form_.ShowMessage(Tr(FrameRateOf(first_code).already_at_target));
      form_.SetProgress(0);
      result_.end = ScanEnd::kAlreadyAtTarget;
      return false;
    }
    form_.AddOffsetLine(std::to_string(position + mpeg::kFrameRateByte));
    return true;
  }

  void TakeAsReference(const uint8_t* window) {
    std::memcpy(reference_.data(), window, reference_.size());
    result_.header_found = true;
    result_.old_byte = window[mpeg::kFrameRateByte];
    result_.old_rate_name = RateName(result_.old_byte & 0x0F);
  }

  MainWindowOperations& form_;
  // Examines the windows from next_window_ to `until` (or the pass's last); false when the
  // scan ends.
  bool Search(const mpeg::Pass& pass, size_t until) {
    if (report_ == nullptr || !report_->ReadsFileBytes()) {
      const size_t last = std::min(pass.chunk, until);
      const bool more = mpeg::ForEachStartCode(
          pass.bytes, last,
          [&](size_t j) { return ExamineWindow(pass.bytes.data() + j, pass.start + j); },
          next_window_);
      next_window_ = std::max(next_window_, last + 1);
      return more;
    }
    // One search of the pass for both: every start code goes to the report (where it begins in
    // the report's part of the pass), and the sequence headers' to the scan as above.
    StreamAnalyser& analyser = report_->analyser();
    if (!analyser_begun_) {
      analyser.BeginPass(pass);
      analyser_begun_ = true;
    }
    const size_t report_last = StreamAnalyser::LastWindow(pass);
    const size_t last = std::min(std::max(pass.chunk, report_last), until);
    const bool more = mpeg::ForEachAnyStartCode(
        pass.bytes, last,
        [&](size_t j) {
          if (j <= report_last) analyser.TakeStartCode(pass, j);
          const bool whole_header = j <= pass.chunk && j + mpeg::kSearchWindow <= pass.bytes.size();
          if (!whole_header || pass.bytes[j + 3] != mpeg::kSequenceHeaderCode) return true;
          return ExamineWindow(pass.bytes.data() + j, pass.start + j);
        },
        next_window_);
    next_window_ = std::max(next_window_, last + 1);
    return more;
  }

  StreamReading* report_;
  size_t next_window_ = 0;  // in the pass being read
  bool analyser_begun_ = false;
  ScanResult result_;
  std::array<uint8_t, mpeg::kSequenceHeaderCompared> reference_{};
};

}  // namespace

ScanResult ScanSequenceHeaders(MainWindowOperations& form, const std::string& path,
                               StreamReading* report) {
  return HeaderScan(form, path, report).Run();
}

}  // namespace tolva
