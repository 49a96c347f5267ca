# The floors of the build: every module folder of the layout, built yet or
# not, with its floor and wing (ov_floor in OvModule.cmake says what they
# allow). A module depends only on modules below it; ARCHITECTURE.md tells the
# story. Modules are added to the build in this order, floor by floor, once
# their folder has a CMakeLists.txt.
#
# A new module folder gets its row here before its CMakeLists.txt is written.
# Folders that only group modules (client/lib, game/lib, client/packages/ravlet,
# client/lib/zulander) have no row: they are the roots that headers are
# included from.

# --- Base: below both wings, usable by every module above ---
# Stand-ins that others build on: error codes and the synchronisation kit.
ov_floor(0 stand-in-base base shims/winerror shims/winsync)
ov_floor(1 stand-ins base shims/*)
ov_floor(2 core-library base third_party/zuCore)
ov_floor(3 core base client/lib/cstdmf)
ov_floor(4 core-services base
  client/lib/json_io third_party/assetpipeline client/lib/reflection client/lib/pyx_watchdog_integration
  platform)
ov_floor(5 resources base client/lib/resmgr)
ov_floor(6 localisation base client/lib/locale)
ov_floor(7 script-core base client/lib/script)
ov_floor(8 script base client/lib/pyscript)
ov_floor(9 transport base client/lib/network client/lib/urlrequest)
ov_floor(10 services base
  client/lib/data_center client/lib/data_center/communication client/lib/data_center/local
  client/lib/data_center/remote client/lib/xmpp_chat_lib client/lib/visual_scripts_system/variable
  client/lib/platform client/lib/platform/platformmanager
  client/lib/platform/pybindings client/lib/platform/zueos client/lib/platform/zuwinstore client/lib/platform/zusteam
  client/lib/platform/vkp)
# Visual scripts build up in layers: values, node bases, graphs and their
# runtime, then the nodes scripts define.
ov_floor(11 visual-script-nodes base client/lib/visual_scripts_system/nodes)
ov_floor(12 visual-scripts base client/lib/visual_scripts_system)
ov_floor(13 visual-script-custom-nodes base client/lib/visual_scripts_system/nodes/custom_nodes)
ov_floor(14 triggers base client/lib/triggers_system)
ov_floor(15 shell-parts base client/lib/ovapp/hang_detector)
# The application shell: the application object, the module interface the
# client implements and the main-loop task group interface. Both wings plug
# into it from above.
ov_floor(16 shell base client/lib/ovapp)

# --- Simulation and network wing ---
ov_floor(17 entity-definitions simulation client/lib/entitydef)
ov_floor(18 entity-values simulation client/lib/entitydef/data_instances)
ov_floor(19 entity-types simulation client/lib/entitydef/data_types)
ov_floor(20 entity-scripts simulation client/lib/entitydef_script)
ov_floor(21 connection simulation client/lib/connection)
ov_floor(22 connection-model simulation client/lib/connection_model)
ov_floor(23 replays simulation client/lib/zulander/replay)
ov_floor(24 spaces simulation client/lib/chunk)
ov_floor(25 space-parts simulation client/lib/chunk/decor)
ov_floor(26 space-content simulation client/lib/chunk/client_space_content)
ov_floor(27 physics simulation
  game/lib/quenlo/physics game/lib/quenlo/quad_tree game/lib/quenlo/navigation
  game/lib/quenlo/gamelogic/spatial_hash)
ov_floor(28 game-logic simulation game/lib/quenlo/physics/pyPhysics game/lib/quenlo/gamelogic)
ov_floor(29 game-logic-parts simulation game/lib/quenlo/gamelogic/reverse_ballistics)

# --- Presentation wing ---
# The device interface comes first: the window layer's monitors and swap
# chain speak its records.
ov_floor(17 device presentation client/lib/ari)
ov_floor(18 window presentation client/lib/windowing)
ov_floor(19 input presentation client/lib/input)
ov_floor(20 device-common presentation client/lib/ari_device_d3d_common)
ov_floor(21 device-backend presentation client/lib/ari_device_d3d11)
ov_floor(22 effects-runtime presentation client/lib/zufx)
ov_floor(23 render-settings presentation
  client/lib/uber_settings client/lib/mesh_data_optimizer client/lib/texture_conversion)
ov_floor(24 preferences presentation client/lib/preferences)
ov_floor(25 renderer presentation client/lib/moo)
ov_floor(26 renderer-parts presentation
  client/lib/moo/streaming client/lib/render_common client/lib/scaleform/interfaces client/lib/wwisesound/engine
  client/lib/wwisesound/integration/hooks)
ov_floor(27 render-helpers presentation
  client/lib/render_common/texture_atlas client/lib/render_common/geometry client/lib/animation
  client/lib/model/material client/lib/scaleform client/lib/gameface client/lib/web_render
  client/lib/wwisesound/integration client/lib/wwisesound/audio_modification_system)
ov_floor(28 models presentation
  client/lib/model client/lib/debug_draw client/lib/engine_support client/lib/scaleform/embedded_textures
  client/lib/scaleform/flash_plus client/lib/gameface/pybindings client/lib/web_render/pybindings
  client/lib/wwisesound)
ov_floor(29 scene-graph presentation
  client/lib/scene_graph client/lib/model/decor client/packages/ravlet/ravlet/core client/lib/sound_integration/util
  client/lib/vivox_client)
ov_floor(30 scene presentation
  client/lib/scene client/lib/visibility client/packages/ravlet/ravlet/expressions client/lib/sound_integration)
ov_floor(31 scene-systems presentation
  client/lib/scene/ecs client/packages/ravlet/ravlet/objects client/lib/sound_integration/python_exports
  client/lib/sound_components client/lib/voiceover_system/nodes)
ov_floor(32 lighting presentation
  client/lib/lighting client/lib/shadows client/packages/ravlet/ravlet/markup client/lib/sound_components/decor
  client/lib/voiceover_system)
ov_floor(33 pipeline presentation
  client/lib/render_pipeline client/packages/ravlet/ravlet/controllers client/packages/ravlet/ravlet/scaleform
  client/lib/voiceover_system/python_exports)
ov_floor(34 world-rendering presentation
  client/lib/environment client/lib/terrain client/lib/forest client/lib/decals client/lib/particle
  client/lib/postfx client/packages/ravlet/ravlet/player)
ov_floor(35 world-rendering-parts presentation
  client/lib/environment/water client/lib/environment/weather client/lib/environment/sky
  client/lib/environment/gpuvfx client/lib/terrain/terrain2 client/lib/particle/actions
  client/lib/particle/velocity_fields client/lib/particle/effect_components client/packages/ravlet/ravlet
  client/lib/scaleform/pybindings/wrappers)
ov_floor(36 scene-objects presentation
  client/lib/trail client/lib/duplo client/lib/scaleform/rvplayer)
ov_floor(37 sequences presentation
  client/lib/animation_sequence/framework client/lib/animation_sequence/objects
  client/lib/animation_sequence/state_machine client/lib/animation_sequence/simple_animator client/lib/prefabs
  client/lib/scaleform/pybindings)
ov_floor(38 sequence-loading presentation
  client/lib/animation_sequence/serialization)
ov_floor(39 sequences-top presentation client/lib/animation_sequence)

# --- Where the wings meet: the client, the game and the program ---
ov_floor(41 engine-tasks meet client/lib/ovapp/maintasks client/lib/romp)
ov_floor(42 client meet client/lib/ovclient)
ov_floor(43 client-parts meet client/lib/ovclient/sound_from_video client/lib/ovclient/maintasks)
ov_floor(44 game-script meet game/lib/quenlo)
ov_floor(45 game-rendering meet game/lib/gameplay_render)
ov_floor(46 game-rendering-systems meet
  game/lib/gameplay_render/model_extensions game/lib/gameplay_render/flags_system
  game/lib/gameplay_render/projectile game/lib/gameplay_render/wave game/lib/gameplay_render/many_objects
  game/lib/gameplay_render/camouflage game/lib/gameplay_render/armor game/lib/gameplay_render/physical_materials
  game/lib/gameplay_render/map_border)
ov_floor(47 game-ui meet game/lib/gameplay_render/ui)
ov_floor(48 spatial-ui meet game/lib/gameplay_render/spatial_ui)
ov_floor(49 spatial-ui-figures meet game/lib/gameplay_render/spatial_ui/figures)

# --- The game-center library: a deliverable of its own, over the base only ---
ov_floor(4 game-center-system game-center src/libraries/system)
ov_floor(5 game-center-platform game-center kpz_api/win32 kpz_api/private)
ov_floor(6 game-center-commands game-center kpz_api/commands)
ov_floor(7 game-center game-center kpz_api)

# --- Edges across the wings ---
ov_floor_exception(client/lib/platform kpz_api
  "the game-center back-end speaks the public boundary of kpz_api2, which it loads at run time")
ov_floor_exception(client/lib/sound_integration client/lib/chunk
  "world sound objects and static-scene sources live in the spaces and chunks they sound in")
ov_floor_exception(client/lib/sound_components/decor client/lib/chunk/decor
  "the decor sound component is a component of the space's decor system")
ov_floor_exception(client/lib/particle client/lib/chunk/decor
  "the decor effect component is a component of the space's decor system")
ov_floor_exception(client/lib/environment client/lib/chunk
  "the environment, probes and weather follow the camera's space")
ov_floor_exception(client/lib/render_pipeline client/lib/chunk
  "a frame draws the camera space's chunk items")
