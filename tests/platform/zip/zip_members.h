#pragma once
// Small ZIP archives for the readers' tests, member by member: each member's
// local header and central record may give it other names, as archives
// made by other tools or by hand do.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/zip/entry_names.h"
#include "platform/zip/zip_format.h"

namespace quelt::zip {

struct Member {
  std::string name;
  std::string data = {};
  bool deflated = false;
  std::string unicode = {};  // a Unicode Path name in both headers
  std::uint16_t flags = 0;
  bool wrong_crc = false;
  std::string claimed = {};             // deflated bytes to store in place of `data`'s
  std::string local_name = {};          // the local header's name, where it differs from `name`
  std::string central_unicode = {};     // a Unicode Path name in the central record only
  std::string local_unicode = {};       // a Unicode Path name in the local header only
  std::size_t local_padding = 0;        // bytes of another extra field before the local one's Unicode Path
  bool broken_local_signature = false;  // the local header's signature is wrong
  bool zip64_offset = false;            // the header's offset is in a Zip64 extra field
};

inline std::string Deflate(const std::string& s) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(s.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.data()));
  z.avail_in = static_cast<uInt>(s.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline void Put(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline std::string UnicodePathField(const std::string& name) {
  std::string f;
  if (name.empty()) return f;
  Put(f, kUnicodePathExtraTag, 2);
  Put(f, 5 + name.size(), 2);
  Put(f, 1, 1);
  Put(f, 0, 4);
  return f + name;
}

// The archive of `members`, after `prefix` (data put in front of it, the
// offsets left as they are, as a self-extractor made by concatenation has).
inline std::string Archive(const std::vector<Member>& members, const std::string& prefix = {}) {
  std::string out, central;
  for (const Member& m : members) {
    const std::string data = !m.claimed.empty() ? m.claimed : m.deflated ? Deflate(m.data) : m.data;
    std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size())));
    if (m.wrong_crc) crc ^= 1;
    std::string local_extra;
    if (m.local_padding > 0) {
      Put(local_extra, 0xCAFE, 2);
      Put(local_extra, m.local_padding, 2);
      local_extra += std::string(m.local_padding, '\0');
    }
    local_extra += UnicodePathField(m.unicode) + UnicodePathField(m.local_unicode);
    std::string central_extra = UnicodePathField(m.unicode) + UnicodePathField(m.central_unicode);
    const std::size_t offset = out.size();
    if (m.zip64_offset) {
      Put(central_extra, kZip64ExtraTag, 2);
      Put(central_extra, 8, 2);
      Put(central_extra, offset, 8);
    }
    const std::string local_name = m.local_name.empty() ? m.name : m.local_name;
    const std::uint16_t method = m.deflated || !m.claimed.empty() ? 8 : 0;
    Put(out, m.broken_local_signature ? 0x04034b51 : kLocalHeaderSignature, 4);
    for (std::uint64_t v : {20u, unsigned{m.flags}, unsigned{method}, 0u, 0u}) Put(out, v, 2);
    Put(out, crc, 4);
    Put(out, data.size(), 4);
    Put(out, m.data.size(), 4);
    Put(out, local_name.size(), 2);
    Put(out, local_extra.size(), 2);
    out += local_name + local_extra + data;
    Put(central, kCentralRecordSignature, 4);
    for (std::uint64_t v : {20u, 20u, unsigned{m.flags}, unsigned{method}, 0u, 0u}) Put(central, v, 2);
    Put(central, crc, 4);
    Put(central, data.size(), 4);
    Put(central, m.data.size(), 4);
    Put(central, m.name.size(), 2);
    Put(central, central_extra.size(), 2);
    for (int i = 0; i < 3; ++i) Put(central, 0, 2);
    Put(central, 0x20, 4);
    Put(central, m.zip64_offset ? kMax32 : offset, 4);
    central += m.name + central_extra;
  }
  const std::size_t at = out.size();
  out += central;
  Put(out, kEndRecordSignature, 4);
  Put(out, 0, 4);
  Put(out, members.size(), 2);
  Put(out, members.size(), 2);
  Put(out, central.size(), 4);
  Put(out, at, 4);
  Put(out, 0, 2);
  return prefix + out;
}

}  // namespace quelt::zip
