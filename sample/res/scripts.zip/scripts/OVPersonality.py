# The sample personality: the client imports it at start, calls onInit once
# the engine is up and onFini when the scripts shut down. Its settings come
# from "personality.xml" at the root of the resource tree.
import Orvane
import Math
import ResMgr

SETTINGS = 'personality.xml'

_started = False
_tickInterval = 1.0


def _readSettings():
    section = ResMgr.openSection(SETTINGS)
    if section is None:
        Orvane.logWarning('Personality', '%s is missing: using defaults' % SETTINGS)
        return 'nobody', 1.0
    return (section.readString('greeting', 'nobody'),
            section.readFloat('tickInterval', 1.0))


def onInit(isReloading):
    global _started, _tickInterval
    _started = True
    greeting, _tickInterval = _readSettings()
    heading = Math.Vector3(0, 0, 1)
    Orvane.logInfo('Personality', 'onInit(%r): component %s, heading %s'
                   % (isReloading, Orvane.component, heading))
    Orvane.logInfo('Personality', 'hello from %s, ticking every %.1f s'
                   % (greeting, _tickInterval))
    Orvane.callback(_tickInterval, _tick)


def _tick():
    Orvane.logDebug('Personality', '%.1f s of application time' % _tickInterval)


def onFini():
    Orvane.logInfo('Personality', 'onFini after a %s run'
                   % ('started' if _started else 'failed'))
