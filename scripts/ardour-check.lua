-- One step of scripts/ardour-check.sh, run by Ardour's headless Lua session (ardour7-lua) with
-- the Dummy audio backend. The step and its inputs come from the environment:
--   KV_STEP      create | reopen | preset | reset
--   KV_SESSION   the session's folder (its name is "check")
--   KV_PRESET    the preset's name, for the step "preset"
--   KV_SETTINGS  "Title=value ..." in plain values, for the step "create"
-- Each step prints the plug-in's parameters as Ardour reads them ("value Title plain") and, for
-- "preset", whether Ardour found and loaded the preset; the shell script compares.

local step = os.getenv ("KV_STEP")
local folder = os.getenv ("KV_SESSION")

local function fail (message)
	print ("error " .. message)
	close_session ()
	os.exit (1)
end

AudioEngine:set_backend ("None (Dummy)", "", "")

local session
if step == "create" then
	session = create_session (folder, "check", 48000)
else
	session = load_session (folder, "check")
end
if not session then
	fail ("no session in " .. folder)
end

local function equaliser ()
	for route in Session:get_routes ():iter () do
		local processor = route:nth_plugin (0)
		if not processor:isnil () then
			return route, processor:to_insert ()
		end
	end
	return nil, nil
end

local function printValues (insert)
	local plugin = insert:plugin (0)
	for i = 0, plugin:parameter_count () - 1 do
		local value = ARDOUR.LuaAPI.get_plugin_insert_param (insert, i, false)
		print (string.format ("value %s %.6f", plugin:parameter_label (i), value))
	end
end

local function setValues (insert, settings)
	local plugin = insert:plugin (0)
	for title, value in string.gmatch (settings, "([%w_]+)=([-%d%.]+)") do
		local found = false
		for i = 0, plugin:parameter_count () - 1 do
			if plugin:parameter_label (i) == title then
				ARDOUR.LuaAPI.set_plugin_insert_param (insert, i, tonumber (value))
				found = true
			end
		end
		if not found then
			fail ("no parameter " .. title)
		end
	end
end

if step == "create" then
	local tracks = Session:new_audio_track (2, 2, nil, 1, "EQ", ARDOUR.PresentationInfo.max_order,
	                                        ARDOUR.TrackMode.Normal, true)
	local equaliserPlugin = ARDOUR.LuaAPI.new_plugin (Session, "kv QUILL", ARDOUR.PluginType.VST3, "")
	if equaliserPlugin:isnil () then
		fail ("Ardour does not list kv QUILL")
	end
	tracks:front ():add_processor_by_index (equaliserPlugin, 0, nil, true)
	local _, insert = equaliser ()
	print ("inserted")
	printValues (insert)
	setValues (insert, os.getenv ("KV_SETTINGS") or "")
	print ("set")
	printValues (insert)
	-- The processor takes the values in its next blocks, and the session stores its state: let
	-- the engine run a moment, as it would while a user works.
	ARDOUR.LuaAPI.usleep (500000)
	Session:save_state ("", false, false, false, false, false)
else
	local _, insert = equaliser ()
	if not insert then
		fail ("the session holds no kv QUILL")
	end
	if step == "preset" then
		local name = os.getenv ("KV_PRESET")
		local record = insert:plugin (0):preset_by_label (name)
		if not record then
			fail ("Ardour lists no preset " .. name)
		end
		if not insert:plugin (0):load_preset (record) then
			fail ("Ardour could not load " .. name)
		end
		print ("loaded " .. name)
	elseif step == "reset" then
		insert:reset_parameters_to_default ()
		print ("reset")
	end
	printValues (insert)
end

close_session ()
