#pragma once

#include <QString>

#include <cstdint>
#include <span>

#include "export/export_file_writer.h"

namespace scope {

// The header line of a span's CSV file.
inline constexpr const char* SpanCsvHeader = "time_s,left,right";

// Writes the pairs of a span as CSV: the header line, then one line per pair with its time in
// seconds from the start of the recording (pair `firstPair` at `rate`, nine decimals), the left
// and the right sample, every line ended by CR LF. Written through a temporary file that replaces
// the target only once complete, as the export files are.
ExportWriteResult writeSpanCsv(const QString& path, std::span<const std::int16_t> left,
                               std::span<const std::int16_t> right, std::int64_t firstPair,
                               std::int32_t rate);

} // namespace scope
