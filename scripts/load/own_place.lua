-- A random listed player's own place: GET around-me with their token.
local common = dofile(os.getenv("LOAD_LUA") .. "/common.lua")
setup = common.setup
done = common.done

local players

function init(args)
  math.randomseed(os.time() + thread_index)
  players = common.players(0, nil)
end

function request()
  local p = players[math.random(#players)]
  return wrk.format("GET", "/v1/leaderboards/Gold/around-me?count=1",
    { ["Authorization"] = "Bearer " .. p.token })
end
