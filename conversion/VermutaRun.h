// The converter's run, free of any window: the dialog and the console mode derive from
// it and decide where the log lines go. Its steps are ProjectConversion's.
//
// Failure: each failed step raises the converter's error (ConverterError.h), which the
// run catches at its top: it logs the error's text, undoes every change and returns 0.
// Any other exception (a missing language text, no memory) is undone too and leaves the
// run as it is.
#pragma once

#include <string>

namespace conversion {

class VermutaRun {
  public:
    virtual ~VermutaRun() = default;

    // Adds one line to the log.
    virtual void AppendLogLine(const std::u16string& text) = 0;
    // Adds the text of a message as one line; a text the library lacks gives an empty line.
    virtual void AppendLogMessage(unsigned number);
    // Converts the version-4 project at path to version 5 in place, as one transaction.
    // Returns 1 on success (also when it was converted already), 0 after a failure that
    // was logged and undone.
    virtual int ConvertProject(const std::u16string& path);
};

}  // namespace conversion
