/*
 * Turns a file's contents into an entry held in memory, trying a one-shot deflate first and
 * keeping its result only if that saves bytes.
 */
#include "platform/zip/new_entry.h"

#include <zlib.h>

#include <stdexcept>

namespace quelt::zip {
namespace {

// Raw deflate (no zlib header), as ZIP method 8 wants it.
Bytes Deflate(const Bytes& in) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("zlib could not start deflating");
  // Room for the worst case, so the single Z_FINISH call below can end the stream; any result but
  // Z_STREAM_END is then an error.
  Bytes out(deflateBound(&z, static_cast<uLong>(in.size())));
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("zlib could not deflate the file");
  return out;
}

}  // namespace

NewEntry MakeEntry(std::string name, const Bytes& contents, DosStamp stamp) {
  NewEntry e;
  e.fields.name = std::move(name);
  e.fields.dos_time = stamp.time;
  e.fields.dos_date = stamp.date;
  e.fields.crc =
      static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), contents.data(), static_cast<uInt>(contents.size())));
  e.fields.size = contents.size();
  Bytes deflated = Deflate(contents);
  // A tie is stored. Empty contents deflate to two bytes, so they become method 0 with no data.
  if (deflated.size() < contents.size()) {
    e.fields.method = 8;
    e.data = std::move(deflated);
  } else {
    e.fields.method = 0;
    e.data = contents;
  }
  // Taken after the choice, so it fits whichever form was kept.
  e.fields.compressed_size = e.data.size();
  return e;
}

}  // namespace quelt::zip
