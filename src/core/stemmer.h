#pragma once
// Word forms for the extended search: the Italian Snowball stemmer of libstemmer, which takes
// governo and governi, elezione and elezioni, to one stem. When the library or its Italian
// algorithm cannot be loaded, words are compared as they are and `notice()` says so in one line.

#include <QString>

#include <string>
#include <string_view>

struct sb_stemmer;

class WordStemmer {
public:
    // `algorithm` is the Snowball algorithm's name; the program uses "italian".
    explicit WordStemmer(const char* algorithm = "italian");
    ~WordStemmer();
    WordStemmer(const WordStemmer&) = delete;
    WordStemmer& operator=(const WordStemmer&) = delete;

    bool loaded() const { return m_stemmer != nullptr; }
    // Empty when loaded; otherwise the one-line notice for the user.
    QString notice() const { return m_notice; }
    // The stem of a folded word (bytes a-z and 0-9); the word itself when not loaded.
    std::string stem(std::string_view word);

private:
    sb_stemmer* m_stemmer = nullptr;
    QString m_notice;
};
