# Sourced by every script that runs Node: puts the project's own Node first on the PATH when
# install-deps.sh installed one, because the Node a distribution ships may be too old for the page's tools.
tavori_tools="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/.tools"
tavori_node_bin="$tavori_tools/node/node_modules/.bin"
if [ -x "$tavori_node_bin/node" ]; then
  case ":$PATH:" in
    *":$tavori_node_bin:"*) ;;
    *) export PATH="$tavori_node_bin:$PATH" ;;
  esac
fi
# The build and test tools keep Node's compile cache; in the project, not in the temporary folder.
export NODE_COMPILE_CACHE="${NODE_COMPILE_CACHE:-$tavori_tools/node-compile-cache}"
unset tavori_tools tavori_node_bin
# A Node from the npm registry trusts only its own certificate list; the system's covers local authorities too.
if [ -z "${NODE_EXTRA_CA_CERTS:-}" ] && [ -r /etc/ssl/certs/ca-certificates.crt ]; then
  export NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt
fi
