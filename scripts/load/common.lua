-- Shared by the load scripts. wrk runs one Lua state per thread; setup() numbers them so each
-- thread takes its own players, and done() writes the figures as one JSON object to $LOAD_OUT.
local common = {}

local threads = {}

function common.setup(thread)
  thread:set("thread_index", #threads)
  table.insert(threads, thread)
end

-- This thread's share of the listing ("player_id secret token" lines): lines from `first` on,
-- every thread_count-th one starting at this thread's index, at most `limit` lines in all.
function common.players(first, limit)
  local path = os.getenv("LOAD_LIST")
  local count = tonumber(os.getenv("LOAD_THREADS"))
  local file = assert(io.open(path, "r"), "cannot open the player listing " .. tostring(path))
  local mine = {}
  local n = 0
  for line in file:lines() do
    if n >= first and (limit == nil or n < first + limit) and (n - first) % count == thread_index then
      local id, secret, token = line:match("^(%d+) (%x+) (%S+)$")
      table.insert(mine, { id = id, secret = secret, token = token })
    end
    n = n + 1
  end
  file:close()
  assert(#mine > 0, "the player listing has no lines for this thread")
  return mine
end

function common.env_number(name, fallback)
  local value = tonumber(os.getenv(name) or "")
  if value == nil then return fallback end
  return value
end

-- A score code as the game makes them: a five-digit mantissa and a power of ten.
function common.gold()
  return math.random(10000, 99999) + 100000 * math.random(0, 29)
end

-- 7 KB of save bytes, fixed per thread: the store keeps them as they come.
function common.save_bytes(size)
  local parts = {}
  for i = 1, size do parts[i] = string.char(math.random(0, 255)) end
  return table.concat(parts)
end

-- Counts answers by class in each thread, for the scripts that need to know which writes took.
ok_count = 0
bad_count = 0
function common.count(status)
  if status >= 200 and status < 300 then
    ok_count = ok_count + 1
  else
    bad_count = bad_count + 1
  end
end

function common.done(summary, latency, requests)
  local e = summary.errors
  local ok_min, ok_total = nil, 0
  for _, thread in ipairs(threads) do
    local ok = thread:get("ok_count") or 0
    ok_total = ok_total + ok
    if ok_min == nil or ok < ok_min then ok_min = ok end
  end
  local out = assert(io.open(os.getenv("LOAD_OUT"), "w"))
  out:write(string.format(
    '{"requests": %d, "duration_us": %d, "socket_errors": %d, "status_errors": %d, ' ..
    '"p50_us": %d, "p99_us": %d, "max_us": %d, "ok_min": %d, "ok_total": %d, "threads": %d}\n',
    summary.requests, summary.duration, e.connect + e.read + e.write + e.timeout, e.status,
    latency:percentile(50), latency:percentile(99), latency.max, ok_min or 0, ok_total,
    #threads))
  out:close()
end

return common
