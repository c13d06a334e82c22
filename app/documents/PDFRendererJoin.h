#pragma once

// Two PDF files as Qt's writer writes them, the pages of the second after those of the first,
// joined into one file: so that the pages of a long document can be drawn by two writers at once.

#include <QByteArray>

#include <optional>

namespace ostrel::PDFRenderer {

// The pages of `first` then those of `second` in one file: `first` whole, with each object of
// `second` after it under a number of its own and its pages in the first's page tree. Nothing
// when either file is not laid out as Qt writes it.
std::optional<QByteArray> joined(const QByteArray& first, const QByteArray& second);

}  // namespace ostrel::PDFRenderer
