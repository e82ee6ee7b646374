-- Guest registrations: POST /v1/guests with an empty object.
local common = dofile(os.getenv("LOAD_LUA") .. "/common.lua")
setup = common.setup
done = common.done

local body = "{}"
local headers = { ["Content-Type"] = "application/json" }

function request()
  return wrk.format("POST", "/v1/guests", headers, body)
end
