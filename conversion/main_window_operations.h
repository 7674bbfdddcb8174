// What the rate change and its restore ask of the main window that runs them: beyond a host's
// status, gauge, messages and event pump, the two status panels, the options and the offset
// list. The main window and tolva-cli's convert, check and restore implement it; the tests use
// a recording fake. Every other operation needs only an OperationHost.
#pragma once

#include <string>

#include "operation/operation_host.h"

namespace tolva {

class MainWindowOperations : public OperationHost {
 public:
  // Status panel 0 carries the operation's status, panel 1 the rate a check found.
  virtual void SetPanelText(int panel, const std::string& text) = 0;
  // SetProgress, ShowMessage and ProcessMessages as every host answers them.

  // The status of an operation that needs no more than a host goes to panel 0.
  void SetStatus(const std::string& text) final { SetPanelText(0, text); }

  // Whether the radio button of frame-rate code 1..7 is the selected one.
  virtual bool IsRateChecked(int code) const = 0;
  virtual bool IsCheckOnly() const = 0;
  // The current file, empty when none has been chosen.
  virtual std::string CurrentPath() const = 0;

  // The offset list: decimal text lines, in the order they were added or inserted.
  virtual void ClearOffsetList() = 0;
  // Raises Error("行を挿入できません") when the list cannot take another line.
  virtual void AddOffsetLine(const std::string& line) = 0;
  virtual int OffsetLineCount() const = 0;
  virtual std::string GetOffsetLine(int index) const = 0;
  // Inserts before the line at `index`; raises like AddOffsetLine.
  virtual void InsertOffsetLine(int index, const std::string& line) = 0;
};

}  // namespace tolva
