-- Score posts by random listed players: POST /v1/stats with their token.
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
  return wrk.format("POST", "/v1/stats",
    { ["Authorization"] = "Bearer " .. p.token, ["Content-Type"] = "application/json" },
    '{"name":"Gold","value":' .. common.gold() .. '}')
end
