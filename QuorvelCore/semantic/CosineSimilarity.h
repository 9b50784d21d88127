#pragma once

#include <QtCore/QList>

#include <cstddef>

namespace quorvel {

// Cosine of the angle between two vectors in 32-bit floats; 0 for different lengths and for an empty or
// all-zero vector. The one vector operation done on this computer, so its file is built optimised.
float cosineSimilarity(const float *a, const float *b, std::size_t length);
float cosineSimilarity(const QList<float> &a, const QList<float> &b);

} // namespace quorvel
