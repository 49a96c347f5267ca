# Site module of the sample tree: imported once when the interpreter starts,
# before any other script of the game.
import sys

import Orvane

Orvane.logInfo('Site', 'scripts of the sample tree on %s' % sys.platform)
