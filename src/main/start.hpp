#pragma once
// Start-up words of the desktop program: its identity, the command-line words that info hands the
// page, the window title step and the hand-over of a second start.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "venster.hpp"

namespace norvi {

inline constexpr std::string_view PRODUCT = "NorviSalv";
inline constexpr std::string_view VERSIE = "0.1.0";
inline constexpr std::string_view APP_ID = "com.norviplan.salv";

inline constexpr std::string_view SOORTEN_TEKST =
    "JPG, PNG, GIF, BMP, WEBP, TIFF, RAW (CR2/CR3/NEF/ARW/DNG), HEIC, PSD/PSB, PDF, AI, EPS, DOCX, XLSX, PPTX, "
    "ODT, IDML, ZIP, EPUB, DOC, XLS, PPT, MSG, 7Z, MP4, MOV, M4A, 3GP, MKV, WEBM, AVI, WAV, MP3";

// Every value that follows a "--vernietig", in order; a "--vernietig" at the end yields nothing.
std::vector<std::string> vernietig_argumenten(const std::vector<std::string>& args);

// StartInfo from the program's command line (its path first); beheerder is asked anew each time.
nlohmann::json start_info(const std::vector<std::string>& args, bool beheerder);

// The setup step once the window exists: the title "NorviSalv 0.1.0". Always succeeds.
bool zet_titel(Venster& venster);

// A second start handed over its arguments (its own path first) and working folder: the paths after
// "--vernietig", made absolute against that folder, go to the page as "vernietig_paden"; the window
// comes back from the minimised state and gets the focus.
void tweede_start(Venster& venster, const std::vector<std::string>& args, const std::string& werkmap);

}  // namespace norvi
