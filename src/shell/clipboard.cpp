/*
 * Sends text to the installed test backend if one is set, otherwise to the application clipboard;
 * the backend is a lazily created function-local static.
 */
#include "clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace clipboard {

namespace {
// Created on first use and kept for the program's life, so setBackend and putText always reach the
// same object.
Backend& backend() {
    static Backend installed;
    return installed;
}
} // namespace

void putText(const QString& text) {
    if (backend())
        backend()(text);
    else
        QGuiApplication::clipboard()->setText(text);
}

void setBackend(Backend b) {
    backend() = std::move(b);
}

} // namespace clipboard
