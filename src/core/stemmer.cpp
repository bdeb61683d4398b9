#include "stemmer.h"

#ifdef FOLIARIUM_HAVE_LIBSTEMMER
#include <libstemmer.h>
#endif

namespace {
const char kNotice[] = "Ricerca estesa: le forme delle parole (governo, governi) non sono disponibili su questo "
                       "computer; le parole si cercano come sono scritte.";
}

WordStemmer::WordStemmer([[maybe_unused]] const char* algorithm) {
#ifdef FOLIARIUM_HAVE_LIBSTEMMER
    // Folded words hold only a-z and 0-9, the same bytes in every encoding the library knows.
    m_stemmer = sb_stemmer_new(algorithm, "UTF_8");
#endif
    if (!m_stemmer)
        m_notice = QString::fromUtf8(kNotice);
}

WordStemmer::~WordStemmer() {
#ifdef FOLIARIUM_HAVE_LIBSTEMMER
    if (m_stemmer)
        sb_stemmer_delete(m_stemmer);
#endif
}

std::string WordStemmer::stem(std::string_view word) {
#ifdef FOLIARIUM_HAVE_LIBSTEMMER
    if (m_stemmer) {
        const sb_symbol* s =
            sb_stemmer_stem(m_stemmer, reinterpret_cast<const sb_symbol*>(word.data()), int(word.size()));
        if (s) // null only when memory runs out: the word then stands for itself
            return std::string(reinterpret_cast<const char*>(s), size_t(sb_stemmer_length(m_stemmer)));
    }
#endif
    return std::string(word);
}
