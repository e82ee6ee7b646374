-- Cloud save reads by random players among the first $LOAD_SAVED from $LOAD_OFFSET, all of
-- whom wrote one in the write run.
local common = dofile(os.getenv("LOAD_LUA") .. "/common.lua")
setup = common.setup
done = common.done

local players

function init(args)
  math.randomseed(os.time() + thread_index)
  local threads = common.env_number("LOAD_THREADS", 1)
  local saved = common.env_number("LOAD_SAVED", threads)
  players = common.players(common.env_number("LOAD_OFFSET", 0), saved)
end

function request()
  local p = players[math.random(#players)]
  return wrk.format("GET", "/v1/saves/mysave", { ["Authorization"] = "Bearer " .. p.token })
end
