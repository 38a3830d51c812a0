#pragma once
// Length rules of the deep scan for documents and archives: PDF, PostScript, the ZIP family, OLE
// compound files and 7z. Each takes the hit's window reader and gives the type word and the length,
// or nothing when there is no usable file at the hit.
#include <cstdint>
#include <optional>

#include "kern/carve/venster.hpp"

namespace kern {

// Which "%%EOF" markers may end a file: PostScript's only at the start of a line (its programs
// carry the marker inside strings); a PDF's also inside a line when no line-start one follows
// within its reach.
enum class EofSoort { AlleenRegelbegin, OokMiddenInRegel };

// The end of a PDF or PostScript file: just past the line of its last "%%EOF". A "%%EOF" that is
// followed by more of the document (an incremental update) counts only while it lies at most at
// `maximum`.
std::optional<uint64_t> zoek_eof_einde(Leesvenster& venster, uint64_t maximum,
                                       EofSoort soort = EofSoort::AlleenRegelbegin);

std::optional<Treffer> pdf_lengte(Leesvenster& venster);       // "pdf", "ai"
std::optional<Treffer> ps_lengte(Leesvenster& venster);        // "ps", "eps"
std::optional<Treffer> zip_lengte(Leesvenster& venster);       // "zip", "docx", "odt", "epub" ...
std::optional<Treffer> ole_lengte(Leesvenster& venster);       // "doc", "xls", "ppt", "msg", "ole"
std::optional<Treffer> zevenzip_lengte(Leesvenster& venster);  // "7z"

}  // namespace kern
