#pragma once

#include <QCoreApplication>
#include <QString>

// The program's one translation context. Every interface text is a Chinese
// source text translated in this context; the translation sources are the
// Qt Linguist files resources/translations/<area>/morvane_<word>.ts.
inline constexpr char kTeskarTextContext[] = "TeskarTextDef";

// The translation of `source` in the installed language (the source text
// itself when the installed file has none). GUI thread.
inline QString teskarText(const char* source) {
    return QCoreApplication::translate(kTeskarTextContext, source);
}
