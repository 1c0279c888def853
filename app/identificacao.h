#pragma once
// The program's name, title and version as the desktop shows them.

namespace qx {

// "QX Balança", the title the desktop shows beside the windows' captions.
inline constexpr const char* kTituloAplicacao = "QX Balança";

// Sets the application's name (its folders), title and version from the build; run once, after the
// application object exists.
void identificaAplicacao();

}  // namespace qx
