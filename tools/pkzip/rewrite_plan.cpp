#include "pkzip/rewrite_plan.h"

#include <algorithm>

namespace quelt::pkzip {
namespace {

using Span = std::pair<std::uint64_t, std::uint64_t>;  // [first, second) of the old file

// Where a replaced entry's bytes end: local header, data, data descriptor.
std::uint64_t EntryEnd(const DirectoryRecord& r, std::uint64_t at, std::uint64_t limit, const ReadAt& read) {
  Bytes h = read(at, kLocalHeaderSize);
  if (!HasSignature(h, 0, kLocalHeaderSignature)) return at;
  std::uint64_t end = at + kLocalHeaderSize + Get16(h, 26) + Get16(h, 28) + r.compressed_size;
  if ((r.flags & 0x08) != 0) {
    Bytes d = read(end, 4);
    end += (HasSignature(d, 0, 0x08074b50) ? 4u : 0u) + (r.zip64_sizes ? 20u : 12u);
  }
  return std::min(end, limit);
}

// The ranges of the old file that the new one leaves out, in order, each
// byte once: the replaced entries, then the old directory and end records.
std::vector<Span> Cuts(const ArchiveLayout& a, const std::vector<NewEntry>& entries, const ReadAt& read) {
  std::vector<Span> cut;
  std::vector<std::uint64_t> starts;
  for (const DirectoryRecord& d : a.records) starts.push_back(d.local_header_offset + a.frame_shift);
  std::sort(starts.begin(), starts.end());
  for (const DirectoryRecord& d : a.records) {
    bool replaced =
        std::any_of(entries.begin(), entries.end(), [&](const NewEntry& e) { return EntryNamed(d, e.fields.name); });
    if (!replaced) continue;
    std::uint64_t at = d.local_header_offset + a.frame_shift;
    auto next = std::upper_bound(starts.begin(), starts.end(), at);
    std::uint64_t limit = next == starts.end() ? a.directory_start : std::min(*next, a.directory_start);
    cut.emplace_back(at, EntryEnd(d, at, limit, read));
  }
  cut.emplace_back(a.directory_start, a.end);
  std::sort(cut.begin(), cut.end());
  // Two records may name one entry.
  std::vector<Span> merged;
  for (auto c : cut) {
    if (!merged.empty() && c.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, c.second);
    else
      merged.push_back(c);
  }
  return merged;
}

// The padding extra field of `length` bytes (0, or 6 and more).
Bytes AlignmentExtra(std::uint64_t length) {
  Bytes b;
  if (length == 0) return b;
  Put16(b, kAlignmentExtraTag);
  Put16(b, static_cast<std::uint16_t>(length - 4));
  Put16(b, static_cast<std::uint16_t>(kCloneBlock));
  b.resize(static_cast<std::size_t>(length), 0);
  return b;
}

std::uint64_t EntriesLength(const std::vector<NewEntry>& entries) {
  std::uint64_t n = 0;
  for (const NewEntry& e : entries) n += LocalHeaderBytes(e.fields).size() + e.data.size();
  return n;
}

}  // namespace

Result<RewritePlan> PlanRewrite(const ArchiveLayout& a, std::uint64_t append_at, std::vector<NewEntry> entries,
                                const ReadAt& read) {
  RewritePlan plan;
  // Of two new entries with one name the later is the one that counts.
  std::vector<NewEntry> unique;
  for (auto& e : entries) {
    std::erase_if(unique, [&](const NewEntry& u) { return SameEntryName(u.fields.name, e.fields.name); });
    unique.push_back(std::move(e));
  }
  const std::vector<Span> cut = Cuts(a, unique, read);
  auto removed_before = [&](std::uint64_t pos) {
    std::uint64_t less = 0;
    for (auto [from, to] : cut)
      if (to <= pos) less += to - from;
    return less;
  };
  // The new entries go in place of the first replaced entry, or at the end.
  const bool in_place = cut.front().first < a.directory_start;
  const Span gap = in_place ? cut.front() : Span{append_at, append_at};
  const std::uint64_t insert_at = gap.first - removed_before(gap.first);
  std::uint64_t length = EntriesLength(unique);
  if (in_place && !unique.empty()) {
    // Padded so that what followed the gap lands at its offset modulo the
    // block; a padding field takes at least 6 bytes.
    std::uint64_t pad = (gap.second - insert_at - length) % kCloneBlock;
    if (pad > 0 && pad < 6) pad += kCloneBlock;
    unique.front().fields.local_extra = AlignmentExtra(pad);
    length += pad;
  }
  auto new_position = [&](std::uint64_t pos) {
    return pos - removed_before(pos) + (in_place && pos >= gap.second ? length : 0);
  };

  ArchiveLayout kept = a;
  kept.directory.clear();
  kept.records.clear();
  for (const DirectoryRecord& d : a.records) {
    if (std::any_of(unique.begin(), unique.end(), [&](const NewEntry& e) { return EntryNamed(d, e.fields.name); })) {
      plan.tail.replaced.push_back(d.name);
      continue;
    }
    ByteView record = ByteView(a.directory).subspan(d.at, d.length);
    auto adjusted = WithLocalHeaderOffset(record, new_position(d.local_header_offset + a.frame_shift) - a.frame_shift);
    if (!adjusted) return Fail("has an entry whose offset cannot be rewritten");
    DirectoryRecord n = d;
    n.at = kept.directory.size();
    kept.directory.insert(kept.directory.end(), adjusted->begin(), adjusted->end());
    kept.records.push_back(n);
  }
  RewritePlan::Piece placed{insert_at, {}};
  for (NewEntry& e : unique) {
    e.fields.local_header_offset = insert_at + placed.bytes.size() - a.frame_shift;
    Bytes header = LocalHeaderBytes(e.fields);
    placed.bytes.insert(placed.bytes.end(), header.begin(), header.end());
    placed.bytes.insert(placed.bytes.end(), e.data.begin(), e.data.end());
    Bytes record = CentralRecordBytes(e.fields);
    kept.records.push_back(DirectoryRecord{kept.directory.size(),
                                           record.size(),
                                           e.fields.name,
                                           e.fields.local_header_offset,
                                           e.fields.compressed_size,
                                           0,
                                           false,
                                           0,
                                           {}});
    kept.directory.insert(kept.directory.end(), record.begin(), record.end());
  }

  std::uint64_t pos = 0;
  auto keep = [&](std::uint64_t from, std::uint64_t to) {
    if (to > from) plan.kept.push_back(CopyRange{from, new_position(from), to - from});
  };
  for (auto [from, to] : cut) {
    if (from > pos) keep(pos, from);
    pos = std::max(pos, to);
  }
  keep(pos, append_at);
  const std::uint64_t directory_at = new_position(append_at) + (in_place ? 0 : length);
  // The records as they stand, none of them replaced again.
  std::vector<std::string> replaced = std::move(plan.tail.replaced);
  plan.tail = BuildTail(kept, directory_at, {}, false);
  plan.tail.replaced = std::move(replaced);
  if (!placed.bytes.empty()) plan.written.push_back(std::move(placed));
  Bytes end = plan.tail.body;
  end.insert(end.end(), plan.tail.end_record.begin(), plan.tail.end_record.end());
  plan.size = directory_at + end.size();
  plan.written.push_back(RewritePlan::Piece{directory_at, std::move(end)});
  return plan;
}

}  // namespace quelt::pkzip
