#!/bin/sh
# The plug-in's rooms and the rooms each may include ("sdk" stands for the VST3 SDK's folders,
# "toolkit" for the editor toolkit, "eigen" for Eigen's headers, "ebur128" for libebur128's).
# Dependencies point one way: a room includes only itself and the rooms listed for it.
# Usage: check_includes.sh <source folder>
set -eu
source_dir=$1

allowed () {
	case $1 in
	engine)     echo "engine" ;;
	analyzer)   echo "analyzer" ;;
	match)      echo "match engine analyzer eigen" ;;
	loudness)   echo "loudness ebur128" ;;
	params)     echo "params engine sdk" ;;
	presets)    echo "presets params engine sdk" ;;
	processor)  echo "processor params engine analyzer sdk" ;;
	controller) echo "controller presets params engine analyzer match loudness sdk toolkit" ;;
	editor)     echo "editor controller presets params engine analyzer match loudness sdk toolkit" ;;
	module)     echo "module processor controller editor presets params engine analyzer match loudness sdk toolkit" ;;
	*)          echo "" ;;
	esac
}

status=0
for room_dir in "$source_dir"/*/; do
	room=$(basename "$room_dir")
	rooms=$(allowed "$room")
	if [ -z "$rooms" ]; then
		echo "unknown room: $room (add it to the map in $0)"
		status=1
		continue
	fi
	# Every quoted include and every include of Eigen or libebur128, as file:target.
	grep -rHoE '^#include ("[^"]*"|<(unsupported/)?Eigen/[^>]*>|<ebur128\.h>)' "$room_dir" | sed -E 's/#include ["<](.*)[">]/\1/' | while IFS=: read -r file target; do
		first=${target%%/*}
		case $first in
		pluginterfaces|base|public.sdk) first=sdk ;;
		vstgui) first=toolkit ;;
		Eigen|unsupported) first=eigen ;;
		ebur128.h) first=ebur128 ;;
		esac
		case " $rooms " in
		*" $first "*) ;;
		*) echo "$file includes $target: $room may not depend on it"; exit 1 ;;
		esac
	done || status=1
done
exit $status
