// The system's UTF-16 strings and Qt's, which hold the same code units.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace chooser {

inline QString ToQt(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::u16string FromQt(const QString& text) {
    return text.toStdU16String();
}

}  // namespace chooser
