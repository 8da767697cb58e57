/*
 * Gathers one run's record in a single shared object, from BeginRunRecord, which clears it, to
 * EndRunRecord, which hands it over.
 */
#include "machine/run_record.h"

#include <utility>

#include "machine/backend.h"

namespace {

RunRecord record;

}  // namespace

void BeginRunRecord(std::string arguments) {
  record = {};
  record.arguments = std::move(arguments);
}

std::uint64_t RunSeed() {
  // Must come after BeginRunRecord, which would otherwise wipe the seed.
  record.seed = CurrentBackend().Seed();
  return record.seed;
}

void RecordKey(std::int64_t tick, std::span<const std::uint8_t> codes) {
  record.keys.push_back({tick, {codes.begin(), codes.end()}});
}

void RecordMove(std::int64_t look, std::int64_t work) { record.moves.push_back({look, work}); }

RunRecord EndRunRecord(std::int64_t lastTick, int status) {
  record.lastTick = lastTick;
  record.status = status;
  // Leaves an empty record behind.
  return std::exchange(record, {});
}
