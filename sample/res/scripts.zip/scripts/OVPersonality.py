# The sample personality: the client imports it at start and calls onInit,
# then init and start once the engine is up, onFrameEnd after every frame,
# fini when the client shuts down and onFini when the scripts stop. It
# quits after the number of frames its settings name. Its settings come
# from "personality.xml" at the root of the resource tree.
import Orvane
import Math
import ResMgr

SETTINGS = 'personality.xml'

_started = False
_tickInterval = 1.0
_quitAfterFrames = 5
_frames = 0


def _readSettings():
    section = ResMgr.openSection(SETTINGS)
    if section is None:
        Orvane.logWarning('Personality', '%s is missing: using defaults' % SETTINGS)
        return 'nobody', 1.0, 5
    return (section.readString('greeting', 'nobody'),
            section.readFloat('tickInterval', 1.0),
            section.readInt('quitAfterFrames', 5))


def onInit(isReloading):
    global _tickInterval, _quitAfterFrames
    greeting, _tickInterval, _quitAfterFrames = _readSettings()
    heading = Math.Vector3(0, 0, 1)
    Orvane.logInfo('Personality', 'onInit(%r): component %s, heading %s'
                   % (isReloading, Orvane.component, heading))
    Orvane.logInfo('Personality', 'hello from %s, ticking every %.1f s'
                   % (greeting, _tickInterval))
    Orvane.callback(_tickInterval, _tick)


def _describe(value):
    return 'None' if value is None else type(value).__name__


def init(scriptsConfig, engineConfig, preferences, loadingView):
    Orvane.logInfo('Personality', 'init(%s, %s, %s, %s): online %s'
                   % (_describe(scriptsConfig), _describe(engineConfig),
                      _describe(preferences), _describe(loadingView),
                      scriptsConfig.readBool('server/online', True)))


# A 152 mm shell of 55 kg leaving at 900 m/s from 0.1 above the water.
SAMPLE_SHELL = (55.0, 0.152, 0.3, 900.0, 0.0, 0.1)


def start():
    global _started
    # The game's own module comes with the program, not with a bare script
    # host, which never starts the personality.
    import Quenlo
    _started = True
    Orvane.logInfo('Personality', 'start')
    Orvane.logInfo('Personality', 'sample shell range %.2f'
                   % Quenlo.getTrajectoryDist(*SAMPLE_SHELL))


def onFrameEnd():
    global _frames
    _frames += 1
    Orvane.logInfo('Personality', 'frame %d' % _frames)
    if _frames == _quitAfterFrames:
        Orvane.quit()


def _tick():
    Orvane.logDebug('Personality', '%.1f s of application time' % _tickInterval)


def fini():
    Orvane.logInfo('Personality', 'fini after %d frames' % _frames)


def onFini():
    Orvane.logInfo('Personality', 'onFini after a %s run'
                   % ('started' if _started else 'never started'))
