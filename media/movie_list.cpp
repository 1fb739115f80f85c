// The embedded movie list (resource 106) and the size of the movies it names.
#include "media/movie_list.h"

#include <climits>
#include <cstddef>
#include <type_traits>

#include "core/paths.h"
#include "core/payload.h"
#include "core/text.h"

namespace vt4 {
namespace {

constexpr std::size_t kNameMaxChars = 259;
constexpr std::size_t kDigestMaxChars = 79;

// The blanks of the C locale's isspace.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Reads a row the way the scan pattern "%d %259s %79s" does: the number and
// each word may be preceded by any blanks, the number ends at its last digit,
// and a word ends at a blank or after its width (the rest of a longer word
// then starts the next field).
class RowScanner {
public:
    explicit RowScanner(std::string_view row) : row_(row.substr(0, row.find('\0'))) {}

    bool Number(int& value) {
        SkipBlanks();
        bool negative = false;
        if (pos_ < row_.size() && (row_[pos_] == '+' || row_[pos_] == '-')) negative = row_[pos_++] == '-';
        const std::size_t first = pos_;
        long long magnitude = 0;
        bool inRange = true;
        for (; pos_ < row_.size() && row_[pos_] >= '0' && row_[pos_] <= '9'; ++pos_) {
            if (inRange) magnitude = magnitude * 10 + (row_[pos_] - '0');
            if (magnitude > static_cast<long long>(INT_MAX) + 1) inRange = false;
        }
        if (pos_ == first) return false;
        const long long signedValue = negative ? -magnitude : magnitude;
        // An id beyond int names no resource; the row is not taken.
        if (!inRange || signedValue > INT_MAX || signedValue < INT_MIN) return false;
        value = static_cast<int>(signedValue);
        return true;
    }

    bool Word(std::size_t maxChars, std::string& word) {
        SkipBlanks();
        const std::size_t first = pos_;
        while (pos_ < row_.size() && pos_ - first < maxChars && !IsBlank(row_[pos_])) ++pos_;
        if (pos_ == first) return false;
        word.assign(row_.substr(first, pos_ - first));
        return true;
    }

private:
    void SkipBlanks() {
        while (pos_ < row_.size() && IsBlank(row_[pos_])) ++pos_;
    }

    std::string_view row_;
    std::size_t pos_ = 0;
};

template <class Char>
bool IsPlainName(std::basic_string_view<Char> name) {
    if (name.empty()) return false;
    if (name.size() <= 2 && name.find_first_not_of(static_cast<Char>('.')) == name.npos) return false;
    for (const Char c : name) {
        const auto code = static_cast<std::make_unsigned_t<Char>>(c);
        if (code < 0x20 || c == static_cast<Char>('/') || c == static_cast<Char>('\\') || c == static_cast<Char>(':'))
            return false;
    }
    return true;
}

}  // namespace

bool IsPlainMovieName(std::string_view name) {
    return IsPlainName(name) && IsAllowedPathComponent(name) && !IsReservedName(name);
}
bool IsPlainMovieName(std::wstring_view name) { return IsPlainName(name); }

std::vector<MovieEntry> ParseMovieList(std::string_view text) {
    std::vector<MovieEntry> movies;
    for (const std::string& row : SplitAtLf(text)) {
        RowScanner scan(row);
        MovieEntry entry;
        if (!scan.Number(entry.resourceId) || !scan.Word(kNameMaxChars, entry.fileName) ||
            !scan.Word(kDigestMaxChars, entry.digest))
            continue;
        if (!IsPlainMovieName(entry.fileName)) continue;  // it would leave the movie folder
        movies.push_back(std::move(entry));
    }
    return movies;
}

std::vector<MovieEntry> LoadMovieList() {
    std::vector<unsigned char> bytes;
    if (!LoadPayload(PayloadMovieList, bytes)) return {};
    return ParseMovieList(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::uint64_t MovieSizeBytes(const std::vector<MovieEntry>& movies) {
    std::uint64_t total = 0;
    for (const MovieEntry& movie : movies) total += PayloadSize(movie.resourceId);
    return total;
}

}  // namespace vt4
