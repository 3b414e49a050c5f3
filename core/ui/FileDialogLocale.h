#pragma once

// Qt's file dialog writes its sizes and dates with the locale the machine had when the program started, whatever
// the language chosen since. A dialog given to followDefaultLocale shows them with the program's default locale
// (QtTranslations), as the rest of the window does.

class QFileDialog;

namespace jvz {

void followDefaultLocale(QFileDialog& dialog);

} // namespace jvz
