#include <watcher/SplitLine.h>

namespace watcher {

namespace {

bool IsSeparator(char c) {
    return c == ' ' || c == '\t';
}

// Quotes stay inside a word while it is built, so every word is one unbroken stretch of the line.
void AddWord(std::string_view Word, TStringList& Entries) {
    if (Word.front() == '"') {
        Word.remove_prefix(1);
        // Only a closing quote goes; any other last character is typed text and stays.
        if (!Word.empty() && Word.back() == '"')
            Word.remove_suffix(1);
    }
    Entries.emplace_back(Word);
}

} // namespace

void SplitLine(std::string_view Line, TStringList& Entries) {
    // Built aside, because `Line` may be a view of one of the entries it replaces.
    TStringList words;
    bool inQuotes = false;
    std::size_t wordStart = 0;
    std::size_t i = 0;
    for (; i < Line.size(); ++i) {
        const char c = Line[i];
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (!inQuotes && IsSeparator(c)) {
            if (i > wordStart)
                AddWord(Line.substr(wordStart, i - wordStart), words);
            wordStart = i + 1;
        }
    }
    // The end of the line closes the last word like a blank would, unless its quotes are open.
    if (!inQuotes && i > wordStart)
        AddWord(Line.substr(wordStart), words);
    Entries.swap(words);
}

} // namespace watcher
