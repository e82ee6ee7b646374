-- First cloud saves of 7 KB: each listed player from $LOAD_OFFSET on writes once (If-Match "0"),
-- so every write is a real one; done() reports the fewest successes of any thread, which tells
-- the read script which players surely have a save.
local common = dofile(os.getenv("LOAD_LUA") .. "/common.lua")
setup = common.setup
done = common.done

local players, next_player, bytes

function init(args)
  math.randomseed(os.time() + thread_index)
  players = common.players(common.env_number("LOAD_OFFSET", 0), nil)
  next_player = 1
  bytes = common.save_bytes(common.env_number("LOAD_SAVE_BYTES", 7168))
end

function request()
  local p = players[next_player]
  next_player = next_player % #players + 1
  return wrk.format("PUT", "/v1/saves/mysave",
    { ["Authorization"] = "Bearer " .. p.token, ["If-Match"] = '"0"',
      ["Content-Type"] = "application/octet-stream" }, bytes)
end

response = common.count
