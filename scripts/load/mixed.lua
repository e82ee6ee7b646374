-- One minute of play, per player: one score post, one top-50 read, one own-place read, a save
-- write every fifth minute and a sign-in every tenth (a session of about ten minutes). The
-- requests are drawn in those proportions from random listed players; the save writes take
-- fresh players from $LOAD_OFFSET on so each is a real first write.
local common = dofile(os.getenv("LOAD_LUA") .. "/common.lua")
setup = common.setup
done = common.done

local players, writers, next_writer, bytes
local json = { ["Content-Type"] = "application/json" }
-- Weights per player-minute; their sum (3.3) is the requests a player sends each minute.
local post, top, own, save, signin = 1.0, 1.0, 1.0, 0.2, 0.1
local total = post + top + own + save + signin

function init(args)
  math.randomseed(os.time() + thread_index)
  players = common.players(0, common.env_number("LOAD_PLAYERS", 100000))
  writers = common.players(common.env_number("LOAD_OFFSET", 0), nil)
  next_writer = 1
  bytes = common.save_bytes(common.env_number("LOAD_SAVE_BYTES", 7168))
end

function request()
  local p = players[math.random(#players)]
  local auth = { ["Authorization"] = "Bearer " .. p.token, ["Content-Type"] = "application/json" }
  local pick = math.random() * total
  if pick < post then
    return wrk.format("POST", "/v1/stats", auth,
      '{"name":"Gold","value":' .. common.gold() .. '}')
  end
  pick = pick - post
  if pick < top then return wrk.format("GET", "/v1/leaderboards/Gold?start=0&count=50") end
  pick = pick - top
  if pick < own then
    return wrk.format("GET", "/v1/leaderboards/Gold/around-me?count=1", auth)
  end
  pick = pick - own
  if pick < save then
    local w = writers[next_writer]
    next_writer = next_writer % #writers + 1
    return wrk.format("PUT", "/v1/saves/mysave",
      { ["Authorization"] = "Bearer " .. w.token, ["If-Match"] = '"0"' }, bytes)
  end
  return wrk.format("POST", "/v1/sessions", json,
    '{"player_id":"' .. p.id .. '","secret":"' .. p.secret .. '"}')
end
