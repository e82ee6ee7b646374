-- Sign-ins of the listed players in turn: POST /v1/sessions with id and secret.
local common = dofile(os.getenv("LOAD_LUA") .. "/common.lua")
setup = common.setup
done = common.done

local players, next_player
local headers = { ["Content-Type"] = "application/json" }

function init(args)
  players = common.players(0, common.env_number("LOAD_ACCOUNTS", nil))
  next_player = math.random(#players)
end

function request()
  local p = players[next_player]
  next_player = next_player % #players + 1
  return wrk.format("POST", "/v1/sessions", headers,
    '{"player_id":"' .. p.id .. '","secret":"' .. p.secret .. '"}')
end
