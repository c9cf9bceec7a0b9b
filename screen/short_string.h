// ShortString<N>: a counted string of at most N bytes of code page 437 text.
// Storing a longer value keeps its first N bytes, silently.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

template <std::size_t N>
class ShortString {
    static_assert(N >= 1 && N <= 255, "a ShortString holds 1 to 255 bytes");

public:
    static constexpr std::size_t Capacity = N;

    constexpr ShortString() = default;
    constexpr ShortString(std::string_view s) { Assign(s); }  // NOLINT: implicit on purpose
    constexpr ShortString(const char* s) { Assign(std::string_view(s)); }  // NOLINT
    ShortString(const std::string& s) { Assign(std::string_view(s)); }  // NOLINT
    template <std::size_t M>
    constexpr ShortString(const ShortString<M>& s) { Assign(s.View()); }  // NOLINT

    constexpr void Assign(std::string_view s)
    {
        len_ = static_cast<std::uint8_t>(std::min(s.size(), N));
        std::copy_n(s.begin(), len_, bytes_.begin());
    }
    constexpr ShortString& operator=(std::string_view s) { Assign(s); return *this; }
    constexpr ShortString& operator=(const char* s) { Assign(std::string_view(s)); return *this; }
    ShortString& operator=(const std::string& s) { Assign(std::string_view(s)); return *this; }
    template <std::size_t M>
    constexpr ShortString& operator=(const ShortString<M>& s) { Assign(s.View()); return *this; }

    constexpr std::size_t Length() const { return len_; }
    constexpr bool Empty() const { return len_ == 0; }
    constexpr std::string_view View() const { return {bytes_.data(), len_}; }
    std::string Str() const { return std::string(View()); }

    // Byte at a 1-based position; 0 outside the text.
    constexpr std::uint8_t At(std::size_t pos) const
    {
        return pos >= 1 && pos <= len_ ? static_cast<std::uint8_t>(bytes_[pos - 1]) : 0;
    }
    // Replaces the byte at a 1-based position inside the text.
    constexpr void Set(std::size_t pos, char c)
    {
        if (pos >= 1 && pos <= len_) bytes_[pos - 1] = c;
    }
    constexpr std::uint8_t Last() const { return len_ ? At(len_) : 0; }

    // Appends when there is room; returns whether it did.
    constexpr bool Append(char c)
    {
        if (len_ >= N) return false;
        bytes_[len_++] = c;
        return true;
    }
    constexpr void Append(std::string_view s)
    {
        for (char c : s)
            if (!Append(c)) break;
    }
    // Inserts before a 1-based position (Length()+1 appends); a full string is left as it is.
    constexpr bool Insert(std::size_t pos, char c)
    {
        if (len_ >= N || pos < 1 || pos > std::size_t{len_} + 1) return false;
        for (std::size_t i = len_; i >= pos; --i) bytes_[i] = bytes_[i - 1];
        bytes_[pos - 1] = c;
        ++len_;
        return true;
    }
    // Deletes count bytes from a 1-based position; what lies outside the text is ignored.
    constexpr void Delete(std::size_t pos, std::size_t count = 1)
    {
        if (pos < 1 || pos > len_ || count == 0) return;
        const std::size_t n = std::min(count, std::size_t{len_} - pos + 1);
        for (std::size_t i = pos - 1; i + n < len_; ++i) bytes_[i] = bytes_[i + n];
        len_ = static_cast<std::uint8_t>(len_ - n);
    }
    constexpr void Clear() { len_ = 0; }

    friend constexpr bool operator==(const ShortString& a, const ShortString& b) { return a.View() == b.View(); }
    friend constexpr bool operator==(const ShortString& a, std::string_view b) { return a.View() == b; }

private:
    std::uint8_t len_ = 0;
    std::array<char, N> bytes_{};
};

using String255 = ShortString<255>;
