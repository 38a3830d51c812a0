#pragma once
// The proleptic Gregorian calendar in UTC, for dates written as text (snapshot names and files).
#include <cstdint>

namespace platform {

// Days from 1970-01-01 to the given date (negative before it).
constexpr int64_t dagen_sinds_1970(int64_t jaar, unsigned maand, unsigned dag) {
    jaar -= maand <= 2;
    const int64_t era = (jaar >= 0 ? jaar : jaar - 399) / 400;
    const auto jaar_in_era = static_cast<unsigned>(jaar - era * 400);
    const unsigned dag_in_jaar = (153 * (maand > 2 ? maand - 3 : maand + 9) + 2) / 5 + dag - 1;
    const unsigned dag_in_era = jaar_in_era * 365 + jaar_in_era / 4 - jaar_in_era / 100 + dag_in_jaar;
    return era * 146097 + static_cast<int64_t>(dag_in_era) - 719468;
}

struct Datum {
    int64_t jaar;
    unsigned maand;
    unsigned dag;
};

// The date of a day number (floor division of seconds by 86400 gives it).
constexpr Datum datum_van_dag(int64_t dagen) {
    dagen += 719468;
    const int64_t era = (dagen >= 0 ? dagen : dagen - 146096) / 146097;
    const auto dag_in_era = static_cast<unsigned>(dagen - era * 146097);
    const unsigned jaar_in_era = (dag_in_era - dag_in_era / 1460 + dag_in_era / 36524 - dag_in_era / 146096) / 365;
    const unsigned dag_in_jaar = dag_in_era - (365 * jaar_in_era + jaar_in_era / 4 - jaar_in_era / 100);
    const unsigned mp = (5 * dag_in_jaar + 2) / 153;
    const unsigned dag = dag_in_jaar - (153 * mp + 2) / 5 + 1;
    const unsigned maand = mp < 10 ? mp + 3 : mp - 9;
    return Datum{static_cast<int64_t>(jaar_in_era) + era * 400 + (maand <= 2), maand, dag};
}

static_assert(dagen_sinds_1970(1970, 1, 1) == 0);
static_assert(dagen_sinds_1970(2024, 3, 5) == 19787);
static_assert(datum_van_dag(19787).maand == 3 && datum_van_dag(19787).dag == 5 && datum_van_dag(19787).jaar == 2024);

}  // namespace platform
