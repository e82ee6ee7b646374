-- The first page of the board, as the ranking screen asks for it.
local common = dofile(os.getenv("LOAD_LUA") .. "/common.lua")
setup = common.setup
done = common.done

function request()
  return wrk.format("GET", "/v1/leaderboards/Gold?start=0&count=50")
end
